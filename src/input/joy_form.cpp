/*
 * Builds the "Joystick control" window and keeps its lists and input_.device.settings in step in
 * both directions. A pilot's change goes through a change handler to ControlsToConfig, which reads
 * every list with Choice() and writes the settings through ChoiceToSettings. A load goes the other
 * way: the file fills the settings, and ConfigToControls copies them into the lists while
 * updateLock_ stops the handlers from writing back a half-filled choice. The device reports
 * channels, buttons, lamps and presence through the PilotInputDisplay calls, which only repaint.
 */
#include "input/joy_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <filesystem>

#include "base/error_box.h"
#include "input/gamepad_layout.h"
#include "input/joystick_file.h"

namespace ornix {
namespace {

// FillList paints list items flagged as joystick items with this colour and items whose text is
// exactly "NONE" with the next one.
const QColor kJoystickItem(157, 222, 118);
const QColor kNoneItem(221, 120, 108);
const char* const kFileFilter = "parameter file, *.par (*.par);;all files (*)";

// Tooltip texts mark line breaks with '\r'; Qt wants '\n'.
QString Hint(const char* text) { return QString::fromUtf8(text).replace('\r', '\n'); }

// Adds each item with its value as item data. The rows line up with `items` only because each list
// starts empty. QComboBox's default model is a QStandardItemModel, so the cast holds for these
// lists. The list is left at kNoSelection, not at its first item.
void FillList(QComboBox* combo, const std::vector<ListItem>& items) {
  for (const ListItem& item : items) combo->addItem(QString::fromStdString(item.text), item.value);
  auto* model = static_cast<QStandardItemModel*>(combo->model());
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].joystick)
      model->item(static_cast<int>(i))->setBackground(kJoystickItem);
    else if (items[i].text == "NONE")
      model->item(static_cast<int>(i))->setBackground(kNoneItem);
  }
  combo->setCurrentIndex(kNoSelection);
}

// A negative index (nothing chosen) counts as enabled, so an empty list is never treated as a
// joystick item picked while the joystick is away.
bool ItemEnabled(const QComboBox* combo, int index) {
  const auto* model = static_cast<const QStandardItemModel*>(combo->model());
  return index < 0 || model->item(index)->isEnabled();
}

// Only joystick items follow `present`; keys and "NONE" stay selectable. A disabled item cannot be
// picked from the popup, but setCurrentIndex can still select it.
void EnableJoystickItems(QComboBox* combo, const std::vector<ListItem>& items, bool present) {
  auto* model = static_cast<QStandardItemModel*>(combo->model());
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].joystick) model->item(static_cast<int>(i))->setEnabled(present);
}

// A -20..20 bar that only shows a value: -20 at the top.
QSlider* MakeBar(const QString& name, QWidget* parent) {
  auto* bar = new QSlider(Qt::Vertical, parent);
  bar->setObjectName(name);
  bar->setRange(-20, 20);
  // Inverted so that the top of the bar shows -20.
  bar->setInvertedAppearance(true);
  bar->setFocusPolicy(Qt::NoFocus);
  // Passes mouse events through, so the pilot cannot drag the bar; only setValue moves it.
  bar->setAttribute(Qt::WA_TransparentForMouseEvents);
  bar->setFixedHeight(90);
  return bar;
}

void ColourBar(QSlider* bar, const QColor& background, const QColor& handle) {
  bar->setStyleSheet(QString("QSlider::groove:vertical { background: %1; width: 8px; }"
                             "QSlider::handle:vertical { background: %2; height: 8px; margin: 0 -4px; }")
                         .arg(background.name(), handle.name()));
}

QSpinBox* MakeSpin(const char* name, int max, int value, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  spin->setRange(0, max);
  spin->setSingleStep(5);
  spin->setValue(value);
  return spin;
}

QPushButton* MakeButton(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// Open mode accepts only an existing file; save mode accepts a new name and appends ".par" when
// none is typed. A cancelled dialog returns an empty string, which every caller treats as doing
// nothing.
QString ChooseFile(QWidget* parent, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, QString(), QString(), kFileFilter);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setDefaultSuffix("par");
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

}  // namespace

// The file choosers and the error report are set in the initialiser list so that tests can replace
// them after construction.
TJoyForm::TJoyForm(PilotInput& input, std::string defaultFile, NumberFormat format, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      chooseSaveFile([](QWidget* w) { return ChooseFile(w, QFileDialog::AcceptSave); }),
      chooseLoadFile([](QWidget* w) { return ChooseFile(w, QFileDialog::AcceptOpen); }),
      reportError([this](const QString& message) { ShowErrorBox(this, "Error", message); }),
      input_(input),
      defaultFile_(std::move(defaultFile)),
      format_(format) {
  setObjectName("JoyForm");
  setWindowTitle("Joystick control");
  auto* grid = new QGridLayout(this);
  grid->addWidget(BuildAxisGroup(), 0, 0);
  grid->addWidget(BuildButtonGroup(), 1, 0);
  // The axis and button groups must be built first: BuildJoystickGroup calls UpdateJoyControls,
  // which walks ComboAx and ComboBtn.
  grid->addWidget(BuildJoystickGroup(), 0, 1, 2, 1);
  grid->addWidget(BuildControlGroup(), 0, 2, 2, 1);
  // Stays hidden until ShowTakenVideoKeys has something to report.
  LVideoKeys = new QLabel(this);
  LVideoKeys->setObjectName("LVideoKeys");
  LVideoKeys->setWordWrap(true);
  LVideoKeys->hide();
  grid->addWidget(LVideoKeys, 2, 0, 1, 3);
  // Runs last because it uses widgets from every group and registers the window as a display of
  // input_.
  FormCreate();
}

// Each control axis gets a row with a source list, a key list and an "inv" box. Only the source
// list goes through ComboAxChange, because it also decides whether the key list is usable; the
// other two go straight to ControlsToConfig.
QGroupBox* TJoyForm::BuildAxisGroup() {
  auto* group = new QGroupBox("Ornix Axis", this);
  group->setObjectName("SCGroupBox1");
  auto* grid = new QGridLayout(group);
  const char* labels[] = {"Gaz (throttle)", "Yaw (rudder)", "Pitch (elevation)", "Roll (aileron)"};
  for (int i = 0; i < kControlAxes; ++i) {
    grid->addWidget(new QLabel(labels[i], group), i, 0);
    ComboAx[i] = new QComboBox(group);
    ComboAx[i]->setObjectName(QString("ComboAx%1").arg(i + 1));
    FillList(ComboAx[i], AxisSourceItems());
    ComboKey[i] = new QComboBox(group);
    ComboKey[i]->setObjectName(QString("ComboKey%1").arg(i + 1));
    FillList(ComboKey[i], AxisKeyItems());
    Inv[i] = new QCheckBox("inv", group);
    Inv[i]->setObjectName(QString("Inv%1").arg(i + 1));
    grid->addWidget(ComboAx[i], i, 1);
    grid->addWidget(ComboKey[i], i, 2);
    grid->addWidget(Inv[i], i, 3);
    connect(ComboAx[i], &QComboBox::currentIndexChanged, this, [this, i] { ComboAxChange(i); });
    connect(ComboKey[i], &QComboBox::currentIndexChanged, this, &TJoyForm::ControlsToConfig);
    connect(Inv[i], &QCheckBox::toggled, this, &TJoyForm::ControlsToConfig);
  }
  return group;
}

QGroupBox* TJoyForm::BuildButtonGroup() {
  auto* group = new QGroupBox("Ornix Buttons", this);
  group->setObjectName("SCGroupBox2");
  auto* grid = new QGridLayout(group);
  // The '&' makes Alt+L a mnemonic; setBuddy below sends it to the first button list.
  const char* labels[] = {"TAKEOFF/&LAND", "EMERGENCY", "FLAT TRIM", "CAM H/V",   "NO HOVER",  "COMB YAW",
                          "RECORD",        "FLIP FRW",  "FLIP BCK",  "FLIP LEFT", "FLIP RIGHT"};
  for (int j = 0; j < kActionCount; ++j) {
    ComboBtn[j] = new QComboBox(group);
    ComboBtn[j]->setObjectName(QString("ComboBtn%1").arg(j + 1));
    FillList(ComboBtn[j], ButtonItems());
    auto* label = new QLabel(labels[j], group);
    label->setBuddy(ComboBtn[j]);
    grid->addWidget(label, j, 0);
    grid->addWidget(ComboBtn[j], j, 1);
    connect(ComboBtn[j], &QComboBox::currentIndexChanged, this, [this, j] { ComboBtnChange(j); });
  }
  return group;
}

QGroupBox* TJoyForm::BuildJoystickGroup() {
  auto* group = new QGroupBox("Joystick", this);
  group->setObjectName("JoyGroup");
  auto* grid = new QGridLayout(group);
  for (int k = 0; k < kJoyChannels; ++k) {
    JoyTrack[k] = MakeBar(QString("JoyTrack%1").arg(k + 1), group);
    ChB[k] = new QLabel(QString("CH%1").arg(k + 1), group);
    ChB[k]->setObjectName(QString("ChB%1").arg(k + 1));
    grid->addWidget(JoyTrack[k], 0, k, Qt::AlignHCenter);
    grid->addWidget(ChB[k], 1, k, Qt::AlignHCenter);
  }
  JoyGroupButtons = new QGroupBox("buttons", group);
  JoyGroupButtons->setObjectName("JoyGroupButtons");
  auto* buttons = new QGridLayout(JoyGroupButtons);
  for (int b = 0; b < kJoyButtons; ++b) {
    joyButtonItems_[b] = new QCheckBox(QString::number(b + 1), JoyGroupButtons);
    joyButtonItems_[b]->setAttribute(Qt::WA_TransparentForMouseEvents);
    joyButtonItems_[b]->setFocusPolicy(Qt::NoFocus);
    // Four buttons per row. For example, b = 9 is labelled "10" and sits at row 2, column 1.
    buttons->addWidget(joyButtonItems_[b], b / 4, b % 4);
  }
  grid->addWidget(JoyGroupButtons, 2, 0, 1, kJoyChannels);
  CalibBtn = MakeButton("CalibBtn", "calibrate", group);
  CenterBtn = MakeButton("CenterBtn", "center", group);
  // The empty row 3 takes the spare height, pushing the calibrate, centre and gamepad rows to the
  // bottom.
  grid->setRowStretch(3, 1);
  grid->addWidget(CalibBtn, 4, 0, 1, 3);
  grid->addWidget(CenterBtn, 4, 3, 1, 3);
  connect(CalibBtn, &QPushButton::clicked, this, &TJoyForm::CalibBtnClick);
  connect(CenterBtn, &QPushButton::clicked, this, &TJoyForm::CenterBtnClick);
  GamepadBtn = MakeButton("GamepadBtn", "Gamepad layout", group);
  GamepadBtn->setToolTip(
      Hint("Fill the lists with the usual layout of the gamepad found:\rleft stick gaz and yaw, right stick "
           "pitch and roll;\rcheck them, then save"));
  GamepadNote = new QLabel(group);
  GamepadNote->setObjectName("GamepadNote");
  GamepadNote->setWordWrap(true);
  grid->addWidget(GamepadBtn, 5, 0, 1, kJoyChannels);
  grid->addWidget(GamepadNote, 6, 0, 1, kJoyChannels);
  connect(GamepadBtn, &QPushButton::clicked, this, &TJoyForm::GamepadBtnClick);
  // The joystick starts out shown as present; ShowJoystickPresence corrects this once the device
  // reports.
  UpdateJoyControls(true);
  return group;
}

QGroupBox* TJoyForm::BuildControlGroup() {
  auto* group = new QGroupBox("Ornix control", this);
  group->setObjectName("SCGroupBox4");
  auto* grid = new QGridLayout(group);
  const char* labels[] = {"Gaz", "Yaw", "Pitch", "Roll"};
  for (int i = 0; i < kControlAxes; ++i) {
    OrnTrack[i] = MakeBar(QString("OrnTrack%1").arg(i + 1), group);
    grid->addWidget(OrnTrack[i], 0, i, Qt::AlignHCenter);
    grid->addWidget(new QLabel(labels[i], group), 1, i, Qt::AlignHCenter);
  }
  releaseLabel_ = new QLabel("release", group);
  keyInLabel_ = new QLabel("key in", group);
  ComboResp = new QComboBox(group);
  ComboResp->setObjectName("ComboResp");
  for (const ReleaseItem& item : kReleaseItems) ComboResp->addItem(item.text, item.ticks);
  ComboResp->setCurrentIndex(kNoSelection);
  // Writes ReleaseTime directly, outside ControlsToConfig. An index of -1, which ConfigToControls
  // sets for a delay missing from the list, leaves the loaded value as it is.
  connect(ComboResp, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) input_.device.settings.ReleaseTime = kReleaseItems[index].ticks;
  });
  grid->addWidget(keyInLabel_, 2, 0, 1, 2);
  grid->addWidget(releaseLabel_, 2, 2, 1, 2);
  grid->addWidget(ComboResp, 3, 0, 1, 4);

  EZeroTol = MakeSpin("EZeroTol", 50, 0, group);
  ECombMix = MakeSpin("ECombMix", 200, 50, group);
  // The two spin boxes write their settings directly; they are not part of BindingChoice.
  connect(EZeroTol, &QSpinBox::valueChanged, this,
          [this](int value) { input_.device.settings.ZeroTolerance = value; });
  connect(ECombMix, &QSpinBox::valueChanged, this,
          [this](int value) { input_.device.settings.CombinedYaw = value; });
  grid->addWidget(new QLabel("zero thresh. %", group), 4, 0, 1, 2);
  grid->addWidget(EZeroTol, 4, 2, 1, 2);
  grid->addWidget(new QLabel("comb yaw mix %", group), 5, 0, 1, 2);
  grid->addWidget(ECombMix, 5, 2, 1, 2);

  OrnGroupButtons = new QGroupBox(group);
  OrnGroupButtons->setObjectName("OrnGroupButtons");
  auto* items = new QVBoxLayout(OrnGroupButtons);
  // These boxes are lit by ShowActionLamps. setChecked does not emit clicked, so the device's
  // updates never call SetActionLamp back.
  for (int j = 0; j < kActionCount; ++j) {
    actionItems_[j] = new QCheckBox(kActionCaptions[j], OrnGroupButtons);
    actionItems_[j]->setFocusPolicy(Qt::NoFocus);
    items->addWidget(actionItems_[j]);
    // By hand, a check only recolours the pad.
    connect(actionItems_[j], &QCheckBox::clicked, this,
            [this, j](bool checked) { input_.SetActionLamp(j, checked); });
  }
  grid->addWidget(OrnGroupButtons, 6, 0, 1, 4);

  SCButton1 = MakeButton("SCButton1", "Save", group);
  SCButton2 = MakeButton("SCButton2", "...", group);
  SCButton3 = MakeButton("SCButton3", "Load", group);
  SCButton4 = MakeButton("SCButton4", "...", group);
  grid->addWidget(SCButton1, 7, 0);
  grid->addWidget(SCButton2, 7, 1);
  grid->addWidget(SCButton3, 7, 2);
  grid->addWidget(SCButton4, 7, 3);
  connect(SCButton1, &QPushButton::clicked, this, &TJoyForm::SCButton1Click);
  connect(SCButton2, &QPushButton::clicked, this, &TJoyForm::SCButton2Click);
  connect(SCButton3, &QPushButton::clicked, this, &TJoyForm::SCButton3Click);
  connect(SCButton4, &QPushButton::clicked, this, &TJoyForm::SCButton4Click);
  return group;
}

void TJoyForm::SetHints() {
  ComboResp->setToolTip(Hint("Joystick buttons release delay time"));
  EZeroTol->setToolTip(Hint("Joystick only: values below this fraction are considered as zeroes"));
  ECombMix->setToolTip(
      Hint("ratio of ROLL added to YAW \r(depends also on \"max yaw speed\" in \"Flight Settings\")"));
  CalibBtn->setToolTip(Hint(
      "Click and move sticks several times from min to max\rwhen finished click \"finish\" or \"center\""));
  CenterBtn->setToolTip(Hint("Center all sticks and click"));
  SCButton1->setToolTip(
      Hint("Save current config as default (joydefault.par)\rthis file is loaded at startup"));
  SCButton2->setToolTip(Hint("Save joystick config"));
  SCButton3->setToolTip(
      Hint("Load default joystick config (joydefault.par)\rthis file is loaded at startup"));
  SCButton4->setToolTip(Hint("Load joystick config"));
}

// ECombMix stays disabled until the device reports combined yaw through ShowCombinedYaw(true).
void TJoyForm::FormCreate() {
  ECombMix->setEnabled(false);
  SetHints();
  input_.AddDisplay(*this);
  // At this point every list is still unselected. Until a file is loaded, the settings hold
  // whatever ChoiceToSettings makes of that empty choice.
  ControlsToConfig();
  // The first release item is applied like a choice of the pilot's.
  ComboResp->setCurrentIndex(0);
  // With no default file, the window keeps those settings and shows no error.
  if (std::filesystem::exists(defaultFile_)) LoadFile(defaultFile_);
}

// A list with nothing chosen reads as -1. axisKeyEnabled records the state ComboAxChange last gave
// the key list.
BindingChoice TJoyForm::Choice() const {
  BindingChoice choice;
  for (int i = 0; i < kControlAxes; ++i) {
    choice.axisSource[i] = ComboAx[i]->currentIndex();
    choice.axisKey[i] = ComboKey[i]->currentIndex();
    choice.axisKeyEnabled[i] = ComboKey[i]->isEnabled();
    choice.inverted[i] = Inv[i]->isChecked();
  }
  for (int j = 0; j < kActionCount; ++j) choice.button[j] = ComboBtn[j]->currentIndex();
  return choice;
}

// While ConfigToControls is filling the lists, this does nothing; LoadFile calls it once
// afterwards.
void TJoyForm::ControlsToConfig() {
  if (updateLock_) return;
  const bool keyDriven = ChoiceToSettings(Choice(), input_.device.settings);
  // The bool from ChoiceToSettings enables or greys the release-delay list and its two labels.
  for (QWidget* w : {static_cast<QWidget*>(ComboResp), static_cast<QWidget*>(releaseLabel_),
                     static_cast<QWidget*>(keyInLabel_)})
    w->setEnabled(keyDriven);
  // flightKeysChanged may be unset, as in tests; then no video-key check runs.
  if (flightKeysChanged) ShowTakenVideoKeys(flightKeysChanged());
}

void TJoyForm::ShowTakenVideoKeys(const std::vector<std::string>& taken) {
  // An empty list leaves any earlier message on screen as it was.
  if (taken.empty()) return;
  QString text;
  for (const std::string& line : taken) text += QString::fromStdString(line) + " ";
  LVideoKeys->setText(text + "Choose another key in \"Video Keys\".");
  LVideoKeys->show();
}

// The lock matters because ShowChoice sets the lists one at a time and each change fires a
// handler. Without it, the first handler would write a choice made of one new list and the rest
// old ones over the settings being shown.
void TJoyForm::ConfigToControls() {
  updateLock_ = true;
  const JoystickSettings& settings = input_.device.settings;
  // A delay the list lacks (a file edited by hand) is shown as it is, not as a neighbour.
  ComboResp->setCurrentIndex(ReleaseItemFor(settings.ReleaseTime));
  // QComboBox shows the placeholder only while no item is selected, so the text appears just for
  // an unlisted delay.
  ComboResp->setPlaceholderText(QString::fromStdString(ReleaseDelayText(settings.ReleaseTime)));
  EZeroTol->setValue(settings.ZeroTolerance);
  ECombMix->setValue(settings.CombinedYaw);
  ShowChoice(SettingsToChoice(settings));
  updateLock_ = false;
}

// Outside the lock, as in GamepadBtnClick, each setCurrentIndex writes the settings through its
// handler. The last one writes the complete choice.
void TJoyForm::ShowChoice(const BindingChoice& choice) {
  for (int i = 0; i < kControlAxes; ++i) {
    ComboAx[i]->setCurrentIndex(choice.axisSource[i]);
    ComboKey[i]->setCurrentIndex(choice.axisKey[i]);
    Inv[i]->setChecked(choice.inverted[i]);
  }
  for (int j = 0; j < kActionCount; ++j) ComboBtn[j]->setCurrentIndex(choice.button[j]);
}

// Runs under the lock too, so the key lists' enabled state follows a loaded source. This matters
// because Choice() records that state.
void TJoyForm::ComboAxChange(int row) {
  const int index = ComboAx[row]->currentIndex();
  ComboKey[row]->setEnabled(AxisKeyListEnabled(index, ItemEnabled(ComboAx[row], index)));
  ControlsToConfig();
}

void TJoyForm::ComboBtnChange(int row) {
  // A joystick button chosen while the joystick is away is no binding; a loaded one is kept.
  if (!updateLock_ && !ItemEnabled(ComboBtn[row], ComboBtn[row]->currentIndex()))
    ComboBtn[row]->setCurrentIndex(0);
  ControlsToConfig();
}

// The device knows whether it is calibrating; the caption only says so.
void TJoyForm::CalibBtnClick() {
  // StartCalibration resets the maxima to 0 and the minima to 65535, so the first poll replaces
  // both for every channel.
  if (input_.device.Calibrating())
    input_.device.FinishCalibration();
  else
    input_.device.StartCalibration();
  CalibBtn->setText(input_.device.Calibrating() ? "finish" : "calibrate");
}

// Only sets a request; the next poll that reads the joystick copies its raw positions into
// AxisZero.
void TJoyForm::CenterBtnClick() {
  input_.device.RequestCenter();
  CalibBtn->setText("calibrate");  // the centre capture ends a calibration
}

void TJoyForm::GamepadBtnClick() {
  // The button is greyed when there is no mapping, but the device is asked again here because the
  // pad can go away between enabling the button and the click.
  const std::optional<GamepadMapping> pad = input_.device.Gamepad();
  if (!pad) return;
  // Shown like the pilot's own choices: the change handlers pass them on; nothing is saved.
  const GamepadLayout layout = FillGamepadLayout(*pad, Choice());
  ShowChoice(layout.choice);
  GamepadNote->setText(QString::fromStdString(layout.note));
}

// On an error, the window's lists are not refreshed and false is returned.
bool TJoyForm::LoadFile(const std::string& path) {
  if (const auto error = LoadJoystickFile(path, input_.device.settings, format_)) {
    reportError(QString::fromStdString(*error));
    return false;
  }
  ConfigToControls();
  // Run again after the locked fill so that the release controls' enabled state and the taken
  // video keys are updated, which the lock skipped.
  ControlsToConfig();
  return true;
}

// Writes input_.device.settings as they stand, not the lists.
void TJoyForm::SaveFile(const std::string& path) {
  if (const auto error = SaveJoystickFile(path, input_.device.settings))
    reportError(QString::fromStdString(*error));
}

// Overwrites the default file without asking.
void TJoyForm::SCButton1Click() { SaveFile(defaultFile_); }

void TJoyForm::SCButton2Click() {
  if (const QString path = chooseSaveFile(this); !path.isEmpty()) SaveFile(path.toStdString());
}

// When the default file is missing, nothing happens and no error is shown.
void TJoyForm::SCButton3Click() {
  if (std::filesystem::exists(defaultFile_)) LoadFile(defaultFile_);
}

void TJoyForm::SCButton4Click() {
  if (const QString path = chooseLoadFile(this); !path.isEmpty()) LoadFile(path.toStdString());
}

// Greys the channel labels, bars, button boxes and joystick list items when the joystick is
// absent. The bars also switch to pale colours.
void TJoyForm::UpdateJoyControls(bool present) {
  for (QLabel* label : ChB) label->setEnabled(present);
  for (QComboBox* combo : ComboAx) EnableJoystickItems(combo, AxisSourceItems(), present);
  for (QComboBox* combo : ComboBtn) EnableJoystickItems(combo, ButtonItems(), present);
  for (QSlider* bar : JoyTrack) {
    bar->setEnabled(present);
    if (present)
      ColourBar(bar, QColor(121, 209, 242), QColor(255, 108, 108));
    else
      ColourBar(bar, QColor(238, 249, 253), QColor(255, 236, 236));
  }
  JoyGroupButtons->setEnabled(present);
  // The gamepad button also needs a controller mapping from the device; the optional converts to
  // false when there is none.
  GamepadBtn->setEnabled(present && input_.device.Gamepad());
  QPalette palette = JoyGroupButtons->palette();
  palette.setColor(QPalette::WindowText, present ? QColor(Qt::black) : QColor(192, 192, 192));
  for (QCheckBox* item : joyButtonItems_) item->setPalette(palette);
}

void TJoyForm::ShowChannels(const ChannelValues& values) {
  for (int k = 0; k < kJoyChannels; ++k) JoyTrack[k]->setValue(BarPosition(values[k]));
}

void TJoyForm::ShowButtons(const ButtonStates& states) {
  // Any nonzero state counts as pressed.
  for (int b = 0; b < kJoyButtons; ++b) joyButtonItems_[b]->setChecked(states[b] != 0);
}

void TJoyForm::ShowControlBar(int axis, int position) { OrnTrack[axis]->setValue(position); }

void TJoyForm::ShowActionLamps(const ActionLamps& lit) {
  for (int j = 0; j < kActionCount; ++j) actionItems_[j]->setChecked(lit[j]);
}

void TJoyForm::ShowCombinedYaw(bool on) { ECombMix->setEnabled(on); }

void TJoyForm::ShowJoystickPresence(bool present) { UpdateJoyControls(present); }

// Centres the window on the first show only. adjustSize comes first so that rect() has the final
// size; later shows keep the position the pilot left it at.
void TJoyForm::showEvent(QShowEvent* event) {
  if (!centred_) {
    centred_ = true;
    adjustSize();
    move(screen()->availableGeometry().center() - rect().center());
  }
  QWidget::showEvent(event);
}

}  // namespace ornix
