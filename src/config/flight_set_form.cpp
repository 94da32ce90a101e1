/*
 * Builds the flight settings tool window: two check boxes and one trackbar group per
 * FlightTrackbars row on a fixed-size panel, with a read-only memo below it that "all info"
 * reveals by growing the window. The window edits the shared ConfigTable in place: each trackbar
 * move stores its value through its row, and the outdoor box switches the set the trackbars show.
 * ShowFlightSettings and ShowDumpLines push a received dump into the controls. OK sends
 * FlightSettingsScript through the CommandScriptRunner, passing Reread, which clears the memo and
 * requests a fresh dump.
 */
#include "config/flight_set_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "config/command_script.h"
#include "config/flight_settings.h"
#include "config/settings_window.h"
#include "config/trackbar_scale.h"

namespace ornix {
namespace {

// Pixel sizes: the client width, the height of the panel alone, and the height with the memo shown
// beneath it.
constexpr int kClientWidth = 241;
constexpr int kPanelHeight = 350;
constexpr int kHeightWithMemo = 630;

// Captions in FlightTrackbars order; the constructor indexes this array by row, so it needs one
// caption for each row.
const char* const kGroupCaptions[] = {"Maximum altitude (m)", "Maximum tilt angle (rad)",
                                      "Maximum vert. speed (m/s)", "Maximum yaw speed (rad/s)"};

// Trackbar names from FlightTrackbars double as object names, which findChild takes as QString.
QString NameOf(std::string_view name) {
  return QString::fromUtf8(name.data(), static_cast<int>(name.size()));
}

}  // namespace

TFlightSetForm::TFlightSetForm(ConfigTable& table, const NumberFormat& format, CommandScriptRunner& scripts,
                               std::function<void()> requestConfigDump, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      table_(table),
      format_(format),
      scripts_(scripts),
      requestConfigDump_(std::move(requestConfigDump)) {
  setObjectName("FlightSetForm");
  setWindowTitle("Flight Settings");

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  // The panel and memo are placed by fixed geometry rather than a top-level layout, so the
  // window's fixed height alone decides whether the memo, starting at kPanelHeight, is visible.
  Panel1->setGeometry(0, 0, kClientWidth, kPanelHeight);
  auto* column = new QVBoxLayout(Panel1);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(2);

  auto* boxes = new QHBoxLayout;
  Coutdoor = NamedControl<QCheckBox>("Coutdoor", "Outdoor flight", Panel1);
  Cflight_without_shell = NamedControl<QCheckBox>("Cflight_without_shell", "No shell", Panel1);
  boxes->addWidget(Coutdoor);
  boxes->addWidget(Cflight_without_shell);
  column->addLayout(boxes);

  const auto trackbars = FlightTrackbars();
  for (size_t i = 0; i < trackbars.size(); ++i) {
    QSlider* trackbar = AddTrackbarGroup(*Panel1, kGroupCaptions[i], trackbars[i].name, "50");
    // Before the first dump: range 0 to 100000, position 0.
    trackbar->setRange(0, 100000);
    // Every trackbar reports to one handler, which finds its row by the trackbar's object name.
    connect(trackbar, &QSlider::valueChanged, this, [this, trackbar] { TIaltitude_maxChange(trackbar); });
  }

  auto* buttons = new QHBoxLayout;
  SCButton1 = NamedControl<QPushButton>("SCButton1", "OK", Panel1);
  SCButton2 = NamedControl<QPushButton>("SCButton2", "Cancel", Panel1);
  BShowAll = NamedControl<QPushButton>("BShowAll", "all info", Panel1);
  for (QPushButton* button : {SCButton1, SCButton2, BShowAll}) buttons->addWidget(button);
  column->addLayout(buttons);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setGeometry(0, kPanelHeight, kClientWidth, kHeightWithMemo - kPanelHeight);

  connect(Coutdoor, &QCheckBox::clicked, this, &TFlightSetForm::CoutdoorClick);
  connect(Cflight_without_shell, &QCheckBox::clicked, this, &TFlightSetForm::Cflight_without_shellClick);
  connect(BShowAll, &QPushButton::clicked, this, &TFlightSetForm::BShowAllClick);
  connect(SCButton1, &QPushButton::clicked, this, &TFlightSetForm::OkClick);
  connect(SCButton2, &QPushButton::clicked, this, &TFlightSetForm::CancelClick);
  FormCreate();
}

void TFlightSetForm::FormCreate() { setFixedSize(kClientWidth, kPanelHeight); }

void TFlightSetForm::ShowDumpLines(const std::vector<std::string>& lines) {
  QStringList text;
  text.reserve(static_cast<int>(lines.size()));
  for (const std::string& line : lines) {
    // A line the drone ended with CR LF keeps its CR in the dump; the memo shows the text alone.
    QString shown = QString::fromStdString(line);
    if (shown.endsWith('\r')) shown.chop(1);
    text << shown;
  }
  Memo1->setPlainText(text.join('\n'));
}

void TFlightSetForm::ShowFlightSettings() {
  // The box first: each trackbar set below stores its value into the set the box names, and a
  // drone flying outdoors reports its outdoor limits.
  SetCheckBox("Coutdoor", table_.outdoor);
  SetCheckBox("Cflight_without_shell", table_.flight_without_shell);
  SetFlightTrackbars();
}

void TFlightSetForm::SetFlightTrackbars() {
  for (const FlightTrackbar& trackbar : FlightTrackbars())
    SetTrackbarRange(NameOf(trackbar.name), trackbar.maximum, trackbar.minimum, trackbar.shown(table_));
}

// A name with no matching trackbar child does nothing.
void TFlightSetForm::SetTrackbarRange(const QString& name, float maximum, float minimum, float position) {
  auto* trackbar = findChild<QSlider*>(name);
  if (!trackbar) return;
  ApplyTrackbarSetting(*trackbar, TrackbarSettingFor(maximum, minimum, position, kFlightTrackbarTicks));
  // The position label shows the value given, even where the trackbar had to clamp it.
  ShowTrackbarLabels(*this, name.toStdString(), minimum, position, maximum, format_);
}

void TFlightSetForm::SetCheckBox(const QString& name, bool checked) {
  if (auto* box = findChild<QCheckBox*>(name)) box->setChecked(checked);
}

// Stores into the set the outdoor box names right now; the position label gets value / 100.0, so
// position 250 passes 2.5 to TrackbarLabel.
void TFlightSetForm::TIaltitude_maxChange(QSlider* trackbar) {
  const std::string name = trackbar->objectName().toStdString();
  const FlightTrackbar* row = FindFlightTrackbar(name);
  if (!row) return;
  row->store(trackbar->value(), Coutdoor->isChecked(), table_);
  if (QLabel* label = TrackbarLabelOf(*this, "LPos", name))
    label->setText(QString::fromStdString(TrackbarLabel(trackbar->value() / 100.0, name, format_)));
}

void TFlightSetForm::CoutdoorClick() {
  // The table is updated for the chosen set before the trackbars read their positions back through
  // shown(); the first row, altitude, has a single value and is not redrawn.
  ChooseFlightSet(Coutdoor->isChecked(), table_);
  for (const FlightTrackbar& trackbar : FlightTrackbars().subspan(1))  // the three with two sets
    SetTrackbarRange(NameOf(trackbar.name), trackbar.maximum, trackbar.minimum, trackbar.shown(table_));
}

void TFlightSetForm::Cflight_without_shellClick() {
  // Only the shared table changes; nothing reaches the drone until OK sends a script.
  table_.flight_without_shell = Cflight_without_shell->isChecked();
}

void TFlightSetForm::BShowAllClick() {
  // The caption holds the state: "all info" means the memo is hidden now. Hiding returns to the
  // panel's height, kPanelHeight.
  const bool show = BShowAll->text() == "all info";
  BShowAll->setText(show ? "hide" : "all info");
  setFixedSize(kClientWidth, show ? kHeightWithMemo : Panel1->height());
}

// Clearing first leaves the memo empty until the new dump arrives.
void TFlightSetForm::Reread() {
  Memo1->clear();
  requestConfigDump_();
}

void TFlightSetForm::OkClick() {
  // The script is built from the table as it stands, with every trackbar and box change already
  // stored in it; Reread goes along as its callback.
  scripts_.Run(FlightSettingsScript(table_, format_, [this] { Reread(); }));
}

// Closing reverts nothing: trackbar and box changes have already been written into the shared
// table.
void TFlightSetForm::CancelClick() { close(); }

}  // namespace ornix
