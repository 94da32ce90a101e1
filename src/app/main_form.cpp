/*
 * Builds the main window: the video above a 60-pixel strip holding the telemetry indicators, the
 * control switch, the direction pad and the action buttons, plus the menu bar and the settings,
 * plot, display, debug, about and video-key windows. The constructor builds the strip first, then
 * the menu, then the windows that connect to menu actions. AttachPilotInput, called later, wires
 * the pad buttons and the keyboard to pilot input. Telemetry arrives through ShowIndicators and
 * ShowWifiQuality, which update the labels, the on-screen display and the subtitles of a
 * recording. The settings menus start disabled and are enabled by the hidden unlock, by
 * EnableConfigMenus or once the video graph starts.
 */
#include "app/main_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/about_form.h"
#include "app/caption_button.h"
#include "app/debug_form.h"
#include "app/flight_pad.h"
#include "app/flight_plot_form.h"
#include "app/media_controls.h"
#include "app/media_keys_form.h"
#include "app/qt_window_dispatcher.h"
#include "app/types_and_vars.h"
#include "app/wifi_bar.h"
#include "app/windows_color.h"
#include "base/error_box.h"
#include "base/service_timer.h"
#include "config/custom_cmd_form.h"
#include "config/flight_set_form.h"
#include "config/settings_window.h"
#include "config/video_set_form.h"
#include "input/joy_form.h"
#include "input/key_hook.h"
#include "video/display_form.h"
#include "video/flight_subtitles.h"
#include "video/osd.h"
#include "video/osd_painter.h"
#include "video/video_window.h"

namespace ornix {
namespace {

// Windows colour values, turned into QColor by FromWindowsColor.
constexpr uint32_t kPadIdle = 15117725;        // RGB 157, 173, 230
constexpr uint32_t kTakeOffIdle = 12713647;    // RGB 175, 254, 193
constexpr uint32_t kEmergencyIdle = 10327551;  // RGB 255, 149, 157
constexpr uint32_t kSwitchOff = 13616584;      // light grey
constexpr uint32_t kSwitchOn = 7924320;        // green
constexpr uint32_t kValueGreen = 16384;        // dark green
// The help tooltip stays up for 200 seconds.
constexpr int kHelpHintMs = 200000;
constexpr int kBatteryBlinkMs = 500;
const QColor kBatteryAlarmRed(220, 0, 0);

// Lines are separated by '\r'; BuildActionPanel turns them into '\n' for the tooltip.
const char* const kHelpText =
    "a. \"Start/Stop Control\" button enables/disables control of Ornix\r"
    "b. record is allowed if \"USB record\" is set in \"Flight Settings\"\r"
    "c. \"comb yaw\" (combined yaw); the mix ratio adjustable on Joystick page\r"
    "d. \"no hover\" is for advanced flight, Ornix will not be stabilized itself while hovering";

// Every label made here is bold with a pixel-sized font, and its text colour is set through the
// WindowText palette role. The font family changes only when one is given.
QLabel* MakeLabel(const QString& name, const QString& text, int pixelHeight, uint32_t color, QWidget* parent,
                  const QString& family = QString()) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  QFont font = label->font();
  if (!family.isEmpty()) font.setFamily(family);
  font.setPixelSize(pixelHeight);
  font.setBold(true);
  label->setFont(font);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, FromWindowsColor(color));
  label->setPalette(p);
  return label;
}

}  // namespace

TMainForm::TMainForm(Parts parts, QWidget* parent)
    : QMainWindow(parent),
      vars_(parts.vars),
      dispatcher_(WindowThreadDispatcher()),
      flightLog_(parts.flightLog),
      settingsScripts_(vars_.clock, vars_.link.channel),
      VideoWindow1(parts.picture),
      video_(std::move(parts.video)) {
  setObjectName("MainForm");
  setWindowTitle("Ornix PC flight");
  resize(780, 490);
  setMinimumSize(780, 490);
  QFont font("MS Sans Serif", 8);  // fontconfig draws it with the desktop's metric-compatible sans
  font.setStyleHint(QFont::SansSerif);
  setFont(font);

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  VideoWindow1->setObjectName("VideoWindow1");
  column->addWidget(VideoWindow1, 1);

  auto* SCPanel1 = new QWidget(central);
  SCPanel1->setObjectName("SCPanel1");
  SCPanel1->setFixedHeight(60);
  auto* strip = new QHBoxLayout(SCPanel1);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(0);
  strip->addWidget(BuildIndicatorPanel(SCPanel1));
  // The stretch pushes the control panel to the right edge and leaves the indicators on the left.
  strip->addStretch(1);
  auto* SCPanel2 = new QWidget(SCPanel1);
  SCPanel2->setObjectName("SCPanel2");
  // Its children are placed by absolute geometry: the switch at 4 to 53, the pad at 58 to 198 and
  // the actions at 198 to 568, which is why the width is fixed at 568.
  SCPanel2->setFixedSize(568, 60);
  BFlightEnable = new CaptionButton("BFlightEnable", SCPanel2);
  BFlightEnable->setGeometry(4, 3, 49, 54);
  BuildPadPanel(SCPanel2)->setGeometry(58, 0, 140, 60);
  BuildActionPanel(SCPanel2)->setGeometry(198, 0, 370, 60);
  strip->addWidget(SCPanel2);
  column->addWidget(SCPanel1);
  setCentralWidget(central);

  // The menu actions must exist before the connects below and in CreateSettingsWindows use them.
  BuildMenu();
  VideoStatsTimer = new QTimer(this);
  VideoStatsTimer->setInterval(1000);
  // Video statistics are logged once a second for the window's whole life.
  connect(VideoStatsTimer, &QTimer::timeout, this, [this] { video_->LogStats(); });
  VideoStatsTimer->start();
  // Created stopped; ShowBatteryAlarm starts and stops it.
  BatteryBlinkTimer = new QTimer(this);
  BatteryBlinkTimer->setObjectName("BatteryBlinkTimer");
  BatteryBlinkTimer->setInterval(kBatteryBlinkMs);
  connect(BatteryBlinkTimer, &QTimer::timeout, this, &TMainForm::BlinkBattery);
  connect(BFlightEnable, &QPushButton::clicked, this, &TMainForm::BFlightEnableClick);

  CreateSettingsWindows();
  DebugForm = new TDebugForm(vars_.log, this);
  AboutForm = new TAboutForm(UserGuideUrl(QCoreApplication::applicationDirPath()), this);
  connect(Debug1, &QAction::triggered, DebugForm, &QWidget::show);
  connect(About1, &QAction::triggered, AboutForm, &QWidget::show);
  FlightPlotForm = new TFlightPlotForm(flightLog_, this);
  connect(FlightPlot1, &QAction::triggered, FlightPlotForm, &QWidget::show);
  // The painter asks whether control is on each time it needs to, rather than keeping a copy.
  osdPainter_ = std::make_unique<OsdPainter>(*VideoWindow1, [this] { return vars_.controlEnabled; });
  DisplayForm = new TDisplayForm(
      *video_, *osdPainter_, vars_.settingsFolder + "/onscreendisp.ini",
      [this](const QString& message) { ShowError("Error", message); }, this);
  connect(Display1, &QAction::triggered, DisplayForm, &QWidget::show);
  media_ = new MediaControls(*this, *VideoWindow1, *SCPanel1, *video_, *osdPainter_, vars_.clock, vars_.log,
                             [this](const QString& message) { ShowError("Video", message); });
  media_->SetBindings(LoadMediaBindings(MediaBindingsFile()));
  // The second callback names a key's flight use. It answers with an empty string until
  // AttachPilotInput has given the window a pilot input.
  MediaKeysForm = new TMediaKeysForm(
      [this](const MediaBindings& chosen) { UseMediaBindings(chosen); },
      [this](int32_t code) { return pilotInput_ ? FlightUseOf(code, pilotInput_->device.settings) : ""; },
      this);
  // Added after BuildMenu, so it comes after the other menu items.
  VideoKeys1 = menuBar()->addAction("Video Keys");
  VideoKeys1->setObjectName("VideoKeys1");
  connect(VideoKeys1, &QAction::triggered, this, [this] { MediaKeysForm->Edit(media_->Bindings()); });
  // The start of each recording is written into the flight log with the current tick, the age and
  // the file path.
  connect(media_, &MediaControls::RecordingBegan, this, [this](const QString& path, qint64 ageMs) {
    flightLog_.Recording(vars_.clock.TickCount(), static_cast<uint32_t>(ageMs), path.toStdString());
  });

  // Runs last, once every button it colours and lays out exists.
  FormCreate();
}

TMainForm::~TMainForm() {
  // A recording in progress is closed while the video it records from still exists.
  delete media_;
}

void TMainForm::AttachPilotInput(PilotInput& input, TJoyForm* joyForm) {
  pilotInput_ = &input;
  GiveFlightKeysPriority();  // video keys saved before the flight keys took them
  // The joystick form calls back when the flight keys change and gets the keys taken from the
  // video bindings.
  joyForm->flightKeysChanged = [this] { return GiveFlightKeysPriority(); };
  // The pad is owned by the window through its parent and registers itself with the input.
  new FlightPad(input, BJ, BB, this);
  KeyHook::DirectionButtons directions;
  KeyHook::ActionButtons actions;
  // KeyHook uses its own array types, so the same button pointers are copied across.
  std::copy(BJ.begin(), BJ.end(), directions.begin());
  std::copy(BB.begin(), BB.end(), actions.begin());
  new KeyHook(input, directions, actions, this);
  connect(Joystick1, &QAction::triggered, joyForm, &QWidget::show);
  input.AddDisplay(*media_);  // joystick buttons bound to the video commands
}

QWidget* TMainForm::BuildIndicatorPanel(QWidget* parent) {
  auto* SCPanel4 = new QWidget(parent);
  SCPanel4->setObjectName("SCPanel4");
  SCPanel4->setFixedSize(198, 60);
  // The bar starts full until the first quality report arrives.
  BarWIFI = new WifiBar(SCPanel4);
  BarWIFI->setObjectName("BarWIFI");
  BarWIFI->setValue(100);
  BarWIFI->setGeometry(4, 3, 166, 5);
  // LInd[6] holds the Wi-Fi figure, kept apart from the six telemetry figures.
  LInd[6] = MakeLabel("LInd6", " ", 10, kValueGreen, SCPanel4);
  LInd[6]->setGeometry(174, 0, 24, 11);

  struct Row {
    const char* captionName;
    const char* caption;
    int valueIndex;
    int x, y;
  };
  // valueIndex follows the order of ShowIndicators: 0 battery, 1 altitude, 2 Vx, 3 Vy, 4 heading.
  // Each value label sits 32 pixels right of its caption.
  const Row rows[] = {
      {"LBat", "Bat", 0, 4, 12}, {"LH", "Alt", 1, 66, 12},  {"Label3", "Hdg", 4, 128, 12},
      {"LVV", "Vx", 2, 4, 34},   {"LVH", "Vy ", 3, 66, 34},
  };
  for (const Row& row : rows) {
    MakeLabel(row.captionName, row.caption, 13, 0, SCPanel4)->setGeometry(row.x, row.y, 30, 18);
    LInd[row.valueIndex] = MakeLabel(QString("LInd%1").arg(row.valueIndex), " ", 13, kValueGreen, SCPanel4);
    LInd[row.valueIndex]->setGeometry(row.x + 32, row.y, 34, 18);
  }
  // LInd[5], the north-arrow figure, gets a larger font than the other figures.
  LInd[5] = MakeLabel("LInd5", " ", 20, kValueGreen, SCPanel4);
  LInd[5]->setGeometry(160, 32, 30, 24);
  return SCPanel4;
}

QWidget* TMainForm::BuildPadPanel(QWidget* parent) {
  auto* SCPanel5 = new QWidget(parent);
  SCPanel5->setObjectName("SCPanel5");
  // Down, up, left, right: gaz and yaw cross, then pitch and roll cross.
  const char* captions[] = {"D", "U", "<", ">", "\u2193", "\u2191", "\u2190", "\u2192"};
  // BJ[0] to BJ[3] form the gaz and yaw cross and BJ[4] to BJ[7] the pitch and roll cross, in the
  // order LayOutPad places them.
  for (int k = 0; k < 8; ++k) {
    BJ[k] = new CaptionButton(QString("BJ%1").arg(k), SCPanel5);
    BJ[k]->setText(QString::fromUtf8(captions[k]));
    BJ[k]->resize(20, 20);
  }
  CJoyMode = new QCheckBox(SCPanel5);
  CJoyMode->setObjectName("CJoyMode");
  CJoyMode->setGeometry(64, 43, 16, 16);
  // Checked puts gaz and yaw on the right (mode 1); unchecked puts them on the left (mode 2),
  // matching FormCreate's starting layout.
  connect(CJoyMode, &QCheckBox::toggled, this, [this](bool checked) { LayOutPad(checked ? 1 : 2); });
  return SCPanel5;
}

// Example for mode 2: the gaz and yaw centre is (42, 31), so BJ[0] goes to (32, 39), BJ[1] to (32,
// 3), BJ[2] to (14, 21) and BJ[3] to (50, 21). Each button is 20 by 20, so the four surround the
// centre.
void TMainForm::LayOutPad(int mode) {
  const QPoint P0(42, 31), P1(105, 31);
  const QPoint gazYaw = mode == 1 ? P1 : P0;
  const QPoint pitchRoll = mode == 1 ? P0 : P1;
  const auto placeCross = [this](int first, QPoint c) {
    BJ[first + 0]->move(c.x() - 10, c.y() + 8);   // negative vertical
    BJ[first + 1]->move(c.x() - 10, c.y() - 28);  // positive vertical
    BJ[first + 2]->move(c.x() - 28, c.y() - 10);  // negative horizontal
    BJ[first + 3]->move(c.x() + 8, c.y() - 10);   // positive horizontal
  };
  placeCross(0, gazYaw);
  placeCross(4, pitchRoll);
}

QWidget* TMainForm::BuildActionPanel(QWidget* parent) {
  auto* SCPanel3 = new QWidget(parent);
  SCPanel3->setObjectName("SCPanel3");
  struct Place {
    const char* caption;
    QRect geometry;
  };
  // The position in this table is the BB index; record is BB[6], which EnableRecordButton uses.
  const Place places[] = {
      {"", {0, 3, 52, 54}},             // take-off / land, captioned at creation
      {"emerg.", {56, 3, 52, 54}},      //
      {"trim", {112, 3, 56, 25}},       //
      {"cam h/v", {172, 3, 56, 25}},    //
      {"no hover", {112, 32, 56, 25}},  //
      {"comb yaw", {172, 32, 56, 25}},  //
      {"record", {232, 3, 56, 25}},     //
      {"\u2191", {309, 4, 18, 18}},     // flip forward
      {"\u2193", {309, 40, 18, 18}},    // flip backward
      {"\u2190", {290, 22, 18, 18}},    // flip left
      {"\u2192", {328, 22, 18, 18}},    // flip right
  };
  for (int j = 0; j < 11; ++j) {
    BB[j] = new CaptionButton(QString("BB%1_").arg(j), SCPanel3);
    BB[j]->setText(QString::fromUtf8(places[j].caption));
    BB[j]->setGeometry(places[j].geometry);
    // Every action button press also counts towards the hidden Debug unlock.
    connect(BB[j], &QPushButton::pressed, this, [this, j] { ActionButtonPressed(j); });
  }
  auto* Label2 = new QLabel("flip", SCPanel3);
  Label2->setObjectName("Label2");
  Label2->setGeometry(308, 22, 20, 18);
  Label2->setAlignment(Qt::AlignCenter);

  CtrlHelp = new QWidget(SCPanel3);
  CtrlHelp->setObjectName("CtrlHelp");
  CtrlHelp->setGeometry(350, 3, 17, 17);
  CtrlHelp->setStyleSheet("background: #ffff80; border: 1px solid #808080; border-radius: 8px;");
  HelpMark = new QLabel("?", CtrlHelp);
  HelpMark->setObjectName("Label1");
  HelpMark->setGeometry(0, 0, 17, 17);
  HelpMark->setAlignment(Qt::AlignCenter);
  HelpMark->setStyleSheet("background: transparent; border: none; font-weight: bold;");
  // The "?" label covers the whole circle, so both get the tooltip and the filter that lengthens
  // it.
  for (QWidget* w : {CtrlHelp, static_cast<QWidget*>(HelpMark)}) {
    w->setToolTip(QString(kHelpText).replace('\r', '\n'));
    w->installEventFilter(this);
  }
  return SCPanel3;
}

void TMainForm::BuildMenu() {
  QMenuBar* MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");
  const auto item = [MainMenu1](const char* name, const char* caption, bool enabled) {
    QAction* action = MainMenu1->addAction(caption);
    action->setObjectName(name);
    action->setEnabled(enabled);
    return action;
  };
  // Only Joystick, Flight Plot, About and the hidden Debug item start enabled.
  Joystick1 = item("Joystick1", "Joystick", true);
  Settings1 = item("Settings1", "Flight Settings", false);
  Video1 = item("Video1", "Video Settings", false);
  Display1 = item("Display1", "Display", false);
  CustomCMD1 = item("CustomCMD1", "Custom CMD", false);
  FlightPlot1 = item("FlightPlot1", "Flight Plot", true);
  About1 = item("About1", "About", true);
  Debug1 = item("Debug1", "Debug", true);
  Debug1->setVisible(false);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // The help hint stays up long enough to be read.
  if (event->type() == QEvent::ToolTip && (watched == CtrlHelp || watched == HelpMark)) {
    auto* help = static_cast<QHelpEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), kHelpHintMs);
    // Consuming the event stops Qt from showing the same tooltip again with its default timeout.
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::FormCreate() {
  for (CaptionButton* b : BJ) b->SetFaceColor(FromWindowsColor(kPadIdle));
  BB[0]->SetFaceColor(FromWindowsColor(kTakeOffIdle));
  BB[1]->SetFaceColor(FromWindowsColor(kEmergencyIdle));
  BB[0]->setText("takeoff\r/ land");
  // Mode 2 matches CJoyMode, which starts unchecked.
  LayOutPad(2);
  // Every start begins with control off, whatever the shared state held before.
  vars_.controlEnabled = false;
  BFlightEnable->setText("Start Control");
  BFlightEnable->SetFaceColor(FromWindowsColor(kSwitchOff));
}

void TMainForm::closeEvent(QCloseEvent* event) {
  emit Closing();
  QMainWindow::closeEvent(event);
}

void TMainForm::BFlightEnableClick() {
  // The switch toggles on each click. The start tick is taken afresh at each start, so flight time
  // counts from the latest start.
  vars_.controlEnabled = !vars_.controlEnabled;
  if (!vars_.controlEnabled) {
    BFlightEnable->setText("Start\rControl");
    BFlightEnable->SetFaceColor(FromWindowsColor(kSwitchOff));
  } else {
    BFlightEnable->setText("Stop\rControl");
    BFlightEnable->SetFaceColor(FromWindowsColor(kSwitchOn));
    vars_.controlStartTick = vars_.clock.TickCount();
  }
}

void TMainForm::ActionButtonPressed(int) {
  // A press that does not complete a quick series of five does nothing more. Once unlocked, the
  // menus stay visible and enabled.
  if (!debugUnlock_.Press(vars_.clock.TickCount())) return;
  Debug1->setVisible(true);
  for (QAction* action : {Settings1, Video1, Display1, CustomCMD1}) action->setEnabled(true);
}

void TMainForm::ShowWifiQuality(uint32_t quality) {
  // Reports above 100 are clamped. The stored value also feeds the on-screen display.
  wifiQuality_ = std::min<uint32_t>(quality, 100);
  BarWIFI->setValue(static_cast<int>(wifiQuality_));
  LInd[6]->setText(QString::number(wifiQuality_));
}

void TMainForm::BlankWifiQuality() {
  wifiQuality_ = 0;
  BarWIFI->setValue(0);
  LInd[6]->setText(" ");
}

void TMainForm::ShowIndicators(const NavIndicators& shown) {
  const std::string* texts[] = {&shown.battery, &shown.altitude, &shown.vx,
                                &shown.vy,      &shown.heading,  &shown.northArrow};
  // Only the six telemetry labels are updated here; LInd[6] belongs to the Wi-Fi quality.
  for (int i = 0; i < 6; ++i) {
    // Repainted at once when the caption changes; telemetry mostly repeats the figures.
    const QString text = QString::fromStdString(*texts[i]);
    if (LInd[i]->text() == text) continue;
    LInd[i]->setText(text);
    LInd[i]->repaint();
  }
  ShowBatteryAlarm(shown.batteryAlarm);
  const OsdFlightData& osd = shown.osd;
  // Unsigned subtraction keeps the elapsed time right across a tick counter wrap. It is also
  // measured while control is off; only the subtitles leave it out then.
  const uint32_t flightTimeMs = vars_.clock.TickCount() - vars_.controlStartTick;
  if (osdPainter_->Visible())
    osdPainter_->Draw(osd.heading, osd.altitude, osd.vx, osd.vy, osd.battery, static_cast<int>(wifiQuality_),
                      flightTimeMs);
  // Subtitles are produced only while a recording runs.
  if (media_->Recording())
    media_->ShowFlightData(
        FlightSubtitleText(osd.heading, osd.altitude, osd.vx, osd.vy, osd.battery,
                           vars_.controlEnabled ? std::optional(flightTimeMs) : std::nullopt,
                           shown.batteryAlarm != BatteryAlarm::None));
}

void TMainForm::ShowBatteryAlarm(BatteryAlarm alarm) {
  const bool warn = alarm != BatteryAlarm::None;
  // The running timer records the current alarm state, so repeated telemetry with the same alarm
  // leaves the blinking undisturbed.
  if (warn == BatteryBlinkTimer->isActive()) return;
  osdPainter_->SetAlert(warn ? kOsdLowBattery : std::string_view());
  if (warn) {
    BatteryBlinkTimer->start();
  } else {
    BatteryBlinkTimer->stop();
  }
  // On every change the figure restarts visible: red for an alarm, the normal green once it ends.
  batteryFigureShown_ = true;
  SetBatteryColor(warn ? kBatteryAlarmRed : FromWindowsColor(kValueGreen));
}

// The red figure and the background take turns while the battery is low.
void TMainForm::BlinkBattery() {
  batteryFigureShown_ = !batteryFigureShown_;
  // Setting the text to the label's background colour hides the figure for half of each cycle.
  SetBatteryColor(batteryFigureShown_ ? kBatteryAlarmRed : LInd[0]->palette().color(QPalette::Window));
}

void TMainForm::SetBatteryColor(const QColor& color) {
  QPalette p = LInd[0]->palette();
  p.setColor(QPalette::WindowText, color);
  LInd[0]->setPalette(p);
}

void TMainForm::ShowConfigError(const std::string& message) {
  ShowError("Drone configuration", QString::fromStdString(message));
}

void TMainForm::CreateSettingsWindows() {
  settingsScriptTimer_ = std::make_unique<ServiceTimer>(settingsScripts_);
  FlightSetForm = new TFlightSetForm(
      vars_.config, vars_.format, settingsScripts_, [this] { emit ConfigDumpWanted(); }, this);
  // A change in the video settings makes the flight settings window reread, and the record setting
  // enables or disables the record button.
  VideoSetForm = new TVideoSetForm(
      vars_.config, vars_.format, settingsScripts_, [this] { FlightSetForm->Reread(); },
      [this](bool enabled) { EnableRecordButton(enabled); }, this);
  CustomCMDForm = new TCustomCMDForm(vars_.format, settingsScripts_,
                                     vars_.settingsFolder + "/default_commands.txt", this);
  const std::pair<QAction*, QWidget*> opens[] = {
      {Settings1, FlightSetForm}, {Video1, VideoSetForm}, {CustomCMD1, CustomCMDForm}};
  // The init-capture copies the window pointer into each lambda.
  for (const auto& [item, window] : opens)
    connect(item, &QAction::triggered, window,
            [this, window = window] { OpenSettingsWindow(*window, *this); });
}

void TMainForm::LoadSettingsWindows(const ConfigDump& dump) {
  // The dump lines go in before the flight settings are shown from them.
  FlightSetForm->ShowDumpLines(dump.lines);
  FlightSetForm->ShowFlightSettings();
  VideoSetForm->ShowVideoSettings();
}

std::string TMainForm::MediaBindingsFile() const {
  return vars_.settingsFolder + "/" + std::string(kMediaBindingsFile);
}

void TMainForm::UseMediaBindings(const MediaBindings& bindings) {
  media_->SetBindings(bindings);
  // The new bindings take effect even when saving them fails; the failure is only reported.
  if (std::string error; !SaveMediaBindings(MediaBindingsFile(), bindings, &error))
    ShowError("Error", QString::fromStdString("The video keys could not be saved: " + error));
}

std::vector<std::string> TMainForm::GiveFlightKeysPriority() {
  MediaBindings bindings = media_->Bindings();
  // Needs pilotInput_, which AttachPilotInput sets before its first call here. Bindings are saved
  // only when a key was actually taken.
  std::vector<std::string> taken = TakeFlightKeys(bindings, pilotInput_->device.settings);
  if (!taken.empty()) UseMediaBindings(bindings);
  return taken;
}

void TMainForm::EnableRecordButton(bool enabled) {
  CaptionButton* record = BB[6];
  record->setEnabled(enabled);
  // A disabled record button loses its lamp colour and shows the window's plain button face.
  if (!enabled) record->SetFaceColor(palette().color(QPalette::Button));
}

void TMainForm::StartVideo() {
  // Socket events reach WMVideoSocket through the window-thread dispatcher.
  const std::string error = video_->BStartVideo(vars_.endpoints.VideoAddress(), dispatcher_,
                                                [this](SocketEvent code) { WMVideoSocket(code); });
  if (!error.empty()) ShowError("Error", QString::fromStdString(error));
}

void TMainForm::EnableConfigMenus() {
  Settings1->setEnabled(true);
  CustomCMD1->setEnabled(true);
}

void TMainForm::WMVideoSocket(SocketEvent code) {
  const VideoSocketResult result = video_->WMVideoSocket(code);
  if (!result.error.empty()) ShowError("Error", QString::fromStdString(result.error));
  // The picture controls, the media controls and the Video and Display menus wait for the video
  // graph to start.
  if (!result.graphStarted) return;
  DisplayForm->InitPictureControls();
  media_->VideoStarted();
  Video1->setEnabled(true);
  Display1->setEnabled(true);
}

void TMainForm::ShowError(const QString& title, const QString& message) {
  // A pilot at the controls keeps the keyboard: a box taking it would swallow the release of a
  // held key and the next press of every flight key.
  ShowErrorBox(this, title, message,
               vars_.controlEnabled ? ErrorBoxFocus::LeaveKeyboard : ErrorBoxFocus::Take);
}

}  // namespace ornix
