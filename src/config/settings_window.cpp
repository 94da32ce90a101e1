/*
 * Opens a settings window centred on the main window on its first showing, and builds trackbar
 * groups whose labels are found only by name. AddTrackbarGroup names each label from its role and
 * the trackbar's name without its two-letter prefix, and TrackbarLabelOf rebuilds that name to
 * find it again. Callers set a trackbar with ApplyTrackbarSetting first and then its label texts
 * with ShowTrackbarLabels.
 */
#include "config/settings_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "config/trackbar_scale.h"
#include "config/window_placement.h"

namespace ornix {

void OpenSettingsWindow(QWidget& window, const QWidget& mainWindow) {
  // A property on the window marks that it has been placed once; after that, opening leaves it
  // where it is.
  static constexpr const char* kPlaced = "ornixPlaced";
  if (!window.property(kPlaced).toBool()) {
    // Its size as showing it will make it, so that it is centred as it will be seen.
    if (!window.testAttribute(Qt::WA_Resized)) window.adjustSize();
    const QRect main = mainWindow.frameGeometry();
    const QRect own = window.frameGeometry();
    // The origin comes from CentredOn, given the main window's frame and the window's own frame
    // size.
    const WindowOrigin origin =
        CentredOn({main.left(), main.top(), main.width(), main.height()}, own.width(), own.height());
    window.move(origin.left, origin.top);
    window.setProperty(kPlaced, true);
  }
  window.show();
  window.raise();
  window.activateWindow();
}

QSlider* AddTrackbarGroup(QWidget& parent, const QString& caption, std::string_view trackbarName,
                          const QString& initialLabel) {
  auto* group = new QGroupBox(caption, &parent);
  auto* trackbar = new QSlider(Qt::Horizontal, group);
  trackbar->setObjectName(QString::fromUtf8(trackbarName.data(), static_cast<int>(trackbarName.size())));
  trackbar->setTickPosition(QSlider::TicksBelow);
  // Drops the two-letter prefix, the same rule as TrackbarSuffix: "TImax_bitrate" gives labels
  // such as "LPosmax_bitrate".
  const QString suffix = trackbar->objectName().mid(2);
  auto* labels = new QHBoxLayout;
  for (const auto& [role, alignment] : {std::pair{"LMin", Qt::AlignLeft}, std::pair{"LPos", Qt::AlignHCenter},
                                        std::pair{"LMax", Qt::AlignRight}}) {
    auto* label = new QLabel(initialLabel, group);
    label->setObjectName(role + suffix);
    label->setAlignment(alignment | Qt::AlignVCenter);
    // Equal stretch gives each label a third of the width.
    labels->addWidget(label, 1);
  }
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(6, 2, 6, 2);
  column->setSpacing(0);
  column->addWidget(trackbar);
  column->addLayout(labels);
  // Without a parent layout, the group is created but placed in no layout.
  if (parent.layout()) parent.layout()->addWidget(group);
  return trackbar;
}

QLabel* TrackbarLabelOf(const QWidget& window, const char* role, std::string_view trackbarName) {
  const std::string_view suffix = TrackbarSuffix(trackbarName);
  // findChild searches recursively, so the labels are found although their parent is the group and
  // not the window.
  return window.findChild<QLabel*>(role + QString::fromUtf8(suffix.data(), static_cast<int>(suffix.size())));
}

}  // namespace ornix

namespace ornix {

void ApplyTrackbarSetting(QSlider& trackbar, const TrackbarSetting& setting) {
  trackbar.setMaximum(setting.maximum);
  trackbar.setMinimum(setting.minimum);
  trackbar.setTickInterval(setting.tickSpacing);
  // The position is set last, so the slider clamps it into the new range; a change of value emits
  // valueChanged and runs the trackbar's handler.
  trackbar.setValue(setting.position);
}

void ShowTrackbarLabels(const QWidget& window, std::string_view trackbarName, double minimum, double position,
                        double maximum, const NumberFormat& format) {
  // A label not found is skipped, and each text is formatted with the trackbar's decimals.
  const std::pair<const char*, double> labels[] = {{"LMin", minimum}, {"LMax", maximum}, {"LPos", position}};
  for (const auto& [role, value] : labels) {
    if (QLabel* label = TrackbarLabelOf(window, role, trackbarName))
      label->setText(QString::fromStdString(TrackbarLabel(value, trackbarName, format)));
  }
}

}  // namespace ornix
