/*
 * Builds the display settings dialog and keeps two consumers in step with its controls: each
 * picture trackbar change goes to the renderer as a fraction, and any change to a panel control
 * sends the full set of panel settings to the painter. Signals are connected before FormCreate
 * runs, so loading the settings file drives the painter through the same handlers as the user
 * does. The file is read at construction when it exists and written when OK is pressed; the dialog
 * closes only after a successful write, and errors go to the reportError callback.
 */
#include "video/display_form.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "base/atomic_file.h"
#include "video/osd_painter.h"

namespace ornix {

namespace {

// Horizontal slider named for lookup by object name, with ticks below every `tickSpacing` steps;
// Qt clamps a `position` outside [minimum, maximum] into that range.
QSlider* MakeTrackbar(QWidget* parent, const char* name, int minimum, int maximum, int position,
                      int tickSpacing) {
  auto* trackbar = new QSlider(Qt::Horizontal, parent);
  trackbar->setObjectName(name);
  trackbar->setRange(minimum, maximum);
  trackbar->setValue(position);
  trackbar->setTickPosition(QSlider::TicksBelow);
  trackbar->setTickInterval(tickSpacing);
  return trackbar;
}

// Appends the label in column 0 and the control in column 1 on a row below those already in the
// grid; the label takes the control's parent, so the same widget owns both.
void AddRow(QGridLayout* grid, const char* label, QWidget* control) {
  const int row = grid->rowCount();
  grid->addWidget(new QLabel(label, control->parentWidget()), row, 0);
  grid->addWidget(control, row, 1);
}

// The order in which the renderer's ranges are read.
constexpr PictureAdjustment kPictureOrder[] = {PictureAdjustment::Contrast, PictureAdjustment::Brightness,
                                               PictureAdjustment::Hue, PictureAdjustment::Saturation};

}  // namespace

TDisplayForm::TDisplayForm(PictureAdjuster& renderer, OsdPainter& panel, std::string settingsPath,
                           std::function<void(const QString&)> reportError, QWidget* parent)
    : QDialog(parent, Qt::Tool),
      renderer_(renderer),
      panel_(panel),
      settingsPath_(std::move(settingsPath)),
      reportError_(std::move(reportError)) {
  setObjectName("DisplayForm");
  setWindowTitle("Display Settings");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setFixedSize(266, 340);

  Brightness = MakeTrackbar(this, "Brightness", 0, 100, 50, 100);
  Contrast = MakeTrackbar(this, "Contrast", 0, 100, 50, 10);
  Hue = MakeTrackbar(this, "Hue", 0, 100, 50, 10);
  Saturation = MakeTrackbar(this, "Saturation", 0, 100, 50, 10);
  auto* picture = new QGridLayout;
  AddRow(picture, "Brightness", Brightness);
  AddRow(picture, "Contrast", Contrast);
  AddRow(picture, "Hue", Hue);
  AddRow(picture, "Saturation", Saturation);

  SCGroupBox1 = new QGroupBox("On-screen display", this);
  SCGroupBox1->setObjectName("SCGroupBox1");
  ChShowInd = new QCheckBox("Show", SCGroupBox1);
  ChShowInd->setObjectName("ChShowInd");
  EFontSize = new QSpinBox(SCGroupBox1);
  EFontSize->setObjectName("EFontSize");
  // A height beyond this would only make an oversized panel bitmap.
  EFontSize->setRange(kOsdFontSizeMin, kOsdFontSizeMax);
  // Starting values come from a default-constructed OsdSettings, so until a file is loaded the
  // controls show the panel's defaults.
  EFontSize->setValue(OsdSettings().fontSize);
  OnScrTransparency = MakeTrackbar(SCGroupBox1, "OnScrTransparency", kOsdTransparencyMin, kOsdTransparencyMax,
                                   OsdSettings().transparency, 5);
  // The offsets start at 0 rather than at an OsdSettings value.
  OnScrXOffset = MakeTrackbar(SCGroupBox1, "OnScrXOffset", kOsdOffsetMin, kOsdOffsetMax, 0, 10);
  OnScrYOffset = MakeTrackbar(SCGroupBox1, "OnScrYOffset", kOsdOffsetMin, kOsdOffsetMax, 0, 10);
  auto* showRow = new QHBoxLayout;
  showRow->addWidget(ChShowInd);
  showRow->addStretch();
  showRow->addWidget(new QLabel("Size", SCGroupBox1));
  showRow->addWidget(EFontSize);
  auto* placing = new QGridLayout;
  AddRow(placing, "Transparency, %", OnScrTransparency);
  AddRow(placing, "X offset, %", OnScrXOffset);
  AddRow(placing, "Y offset, %", OnScrYOffset);
  auto* group = new QVBoxLayout(SCGroupBox1);
  group->setContentsMargins(6, 4, 6, 4);
  group->setSpacing(2);
  group->addLayout(showRow);
  group->addLayout(placing);

  SCButton1 = new QPushButton("Reset", this);
  SCButton1->setObjectName("SCButton1");
  SCButton2 = new QPushButton("OK", this);
  SCButton2->setObjectName("SCButton2");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SCButton1);
  buttons->addStretch();
  buttons->addWidget(SCButton2);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(4);
  layout->addLayout(picture);
  layout->addWidget(SCGroupBox1);
  layout->addLayout(buttons);

  // Each adjustment is captured by value, so every slider's lambda reports its own adjustment to
  // the renderer.
  for (PictureAdjustment adjustment : kPictureOrder)
    connect(PictureTrackbar(adjustment), &QSlider::valueChanged, this,
            [this, adjustment](int position) { PictureTrackbarChange(adjustment, position); });
  connect(ChShowInd, &QCheckBox::toggled, this, &TDisplayForm::PanelSettingsChange);
  connect(EFontSize, &QSpinBox::valueChanged, this, &TDisplayForm::PanelSettingsChange);
  for (QSlider* trackbar : {OnScrTransparency, OnScrXOffset, OnScrYOffset})
    connect(trackbar, &QSlider::valueChanged, this, &TDisplayForm::PanelSettingsChange);
  connect(SCButton1, &QPushButton::clicked, this, &TDisplayForm::ResetClick);
  connect(SCButton2, &QPushButton::clicked, this, &TDisplayForm::OkClick);

  // Runs after all connections exist, so the values it loads reach the painter.
  FormCreate();
}

void TDisplayForm::FormCreate() {
  // A missing file is skipped without a report, so a first run keeps the defaults; a file that
  // exists but cannot be opened is reported by LoadOsdSettings.
  if (QFile::exists(QString::fromStdString(settingsPath_))) LoadOsdSettings(settingsPath_);
  PanelSettingsChange();  // the panel follows these controls from the start
}

QSlider* TDisplayForm::PictureTrackbar(PictureAdjustment adjustment) const {
  switch (adjustment) {
    case PictureAdjustment::Brightness:
      return Brightness;
    case PictureAdjustment::Contrast:
      return Contrast;
    case PictureAdjustment::Hue:
      return Hue;
    case PictureAdjustment::Saturation:
      return Saturation;
  }
  // Reached only for a value outside the four enumerators.
  return nullptr;
}

void TDisplayForm::PanelSettingsChange() { panel_.Apply(CurrentSettings()); }

void TDisplayForm::InitPictureControls() {
  // Without a running renderer the trackbars keep their current ranges and positions.
  if (!renderer_.HasRenderer()) return;
  for (PictureAdjustment adjustment : kPictureOrder) {
    QSlider* trackbar = PictureTrackbar(adjustment);
    const TrackbarSetup setup = SetUpTrackbar(renderer_.GetRange(adjustment));
    // The range is set before the position so the new position is not clamped to the old range.
    trackbar->setRange(setup.minimum, setup.maximum);
    // Setting the position runs the change handler, so the renderer receives its own default.
    trackbar->setValue(setup.position);
    trackbar->setTickInterval(setup.frequency);
    trackbar->setEnabled(setup.enabled);
  }
}

void TDisplayForm::PictureTrackbarChange(PictureAdjustment adjustment, int position) {
  // The trackbar position becomes a fraction: 50 gives 0.5f, 100 gives 1.0f.
  renderer_.Set(adjustment, static_cast<float>(position) / 100.0f);
}

OsdSettings TDisplayForm::CurrentSettings() const {
  OsdSettings settings;
  // Reads all five controls, so the painter always gets a complete settings set and not just the
  // one that changed.
  settings.show = ChShowInd->isChecked();
  settings.fontSize = EFontSize->value();
  settings.transparency = OnScrTransparency->value();
  settings.xOffset = OnScrXOffset->value();
  settings.yOffset = OnScrYOffset->value();
  return settings;
}

bool TDisplayForm::LoadOsdSettings(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    // The message names the file and Qt's reason for the failure.
    reportError_(QString("Cannot open file \"%1\". %2").arg(file.fileName(), file.errorString()));
    return false;
  }
  const QByteArray text = file.readAll();
  // Starts from the current check state, so a file with no Show line leaves it as it is; the
  // numeric keys below, by contrast, take effect line by line as they are parsed.
  bool show = ChShowInd->isChecked();
  const std::optional<std::string> error =
      ReadOsdSettingsText(std::string_view(text.constData(), text.size()), [&](const OsdSettingLine& line) {
        switch (line.key) {
          case OsdKey::Show:
            show = line.show;
            break;
          case OsdKey::FontSize:
            EFontSize->setValue(line.value);  // the spin edit clamps to its range
            break;
          case OsdKey::Transparency:
            OnScrTransparency->setValue(line.value);  // as does each trackbar
            break;
          case OsdKey::XOffset:
            OnScrXOffset->setValue(line.value);
            break;
          case OsdKey::YOffset:
            OnScrYOffset->setValue(line.value);
            break;
        }
      });
  if (error) {
    // The panel keeps following its check box: a half-read file does not switch it.
    reportError_(QString::fromStdString(*error));
    return false;
  }
  ChShowInd->setChecked(show);  // runs the change handler when it changes the check box
  return true;
}

bool TDisplayForm::SaveOsdSettings(const std::string& path) {
  std::string error;
  // Writes the text of the controls' current values, not of the last loaded file; on failure
  // `error` carries the reason to the user.
  if (WriteFileAtomically(path, WriteOsdSettingsText(CurrentSettings()), &error)) return true;
  reportError_(QString::fromStdString(error));
  return false;
}

// Only the picture trackbars return to the renderer's ranges and defaults; the panel settings and
// the file stay unchanged.
void TDisplayForm::ResetClick() { InitPictureControls(); }

void TDisplayForm::OkClick() {
  // On a failed save the dialog stays open, so the user can retry or change the values.
  if (SaveOsdSettings(settingsPath_)) close();
}

}  // namespace ornix
