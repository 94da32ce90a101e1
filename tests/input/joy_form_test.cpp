// The joystick window on the offscreen platform: lists, greying, locks, calibration and files.
#include "input/joy_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "input/joystick_file.h"
#include "pilot_fixture.h"

namespace ornix {
namespace {

// This fixture builds the window over the fixture's pilot input, with a default file in a folder
// of its own. It also collects reported errors so tests can count them.
class JoyFormTest : public testing::PilotFixture {
 protected:
  JoyFormTest() {
    std::filesystem::create_directories(folder);
    // Errors are appended to `errors` instead of being shown, so a test can assert on their number
    // and text.
    form.reportError = [this](const QString& message) { errors << message; };
  }
  // Each test's folder is removed so files saved by one run never feed another.
  ~JoyFormTest() override { std::filesystem::remove_all(folder); }

  template <typename T>
  T* Find(const QString& name) {
    // A missing child records a failure, but the null pointer is still returned to the caller.
    T* child = form.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
  }
  QComboBox* Combo(const QString& name) { return Find<QComboBox>(name); }
  void Choose(const QString& combo, const QString& text) {
    // ASSERT inside a void helper only ends this helper, so the calling test continues after a
    // missing entry.
    const int index = Combo(combo)->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    Combo(combo)->setCurrentIndex(index);
  }
  // Greying applies to single entries in the combo's item model, not to the whole combo.
  bool ItemEnabled(const QString& combo, int index) {
    return static_cast<QStandardItemModel*>(Combo(combo)->model())->item(index)->isEnabled();
  }
  void Click(const QString& button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
  void WriteFile(const std::string& path, const std::string& text) {
    // Binary mode keeps "\r\n" exactly as written.
    std::ofstream(path, std::ios::binary) << text;
  }

  // The process id and test name keep parallel runs and separate tests from sharing a folder.
  const std::string folder = ::testing::TempDir() + "/joy_form_" + std::to_string(::getpid()) + "_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string defaultFile = folder + "/" + kDefaultJoystickFile;
  // Members are built in declaration order, so `folder` and `defaultFile` exist before the form is
  // given its path.
  TJoyForm form{input, defaultFile, NumberFormat{}};
  QStringList errors;
};

// A file edited by hand may hold a delay the list lacks: the window shows it, not a neighbour.
TEST_F(JoyFormTest, AReleaseDelayTheListLacksIsShownAsItIs) {
  // Release times are ticks: 20 shows as "0.6 s", 100 as "3.0 s", and any negative value as
  // "never".
  for (const auto& [ticks, shown] :
       {std::pair{20, "0.6 s"}, std::pair{100, "3.0 s"}, std::pair{-5, "never"}}) {
    input.device.settings.ReleaseTime = ticks;
    form.ConfigToControls();
    // With no matching entry, the combo selects nothing and shows the value as placeholder text.
    EXPECT_EQ(Combo("ComboResp")->currentIndex(), -1) << ticks;
    EXPECT_EQ(Combo("ComboResp")->placeholderText(), shown) << ticks;
    // Showing the value must not snap the setting to a listed entry.
    EXPECT_EQ(input.device.settings.ReleaseTime, ticks) << "kept as it is";
  }
  // 17 ticks matches a listed entry, so it is selected normally.
  input.device.settings.ReleaseTime = 17;
  form.ConfigToControls();
  EXPECT_EQ(Combo("ComboResp")->currentText(), "0.5 s");
}

TEST_F(JoyFormTest, StartsWithTheDesignedDefaultsAndHints) {
  EXPECT_EQ(form.windowTitle(), "Joystick control");
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(form.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  // The spin boxes start at 0 and 50 while the device holds 10 and 0. The window does not push its
  // starting values into the device.
  EXPECT_EQ(Find<QSpinBox>("EZeroTol")->value(), 0);
  EXPECT_EQ(Find<QSpinBox>("ECombMix")->value(), 50);
  EXPECT_FALSE(Find<QSpinBox>("ECombMix")->isEnabled());
  EXPECT_EQ(input.device.settings.ZeroTolerance, 10) << "the device keeps its own until the pilot changes it";
  EXPECT_EQ(input.device.settings.CombinedYaw, 0);
  EXPECT_EQ(Combo("ComboResp")->currentText(), "0");
  EXPECT_EQ(input.device.settings.ReleaseTime, 3);
  EXPECT_EQ(input.device.settings.Precision, 20);
  EXPECT_EQ(Combo("ComboBtn11")->count(), 93);
  EXPECT_EQ(Combo("ComboAx4")->itemText(6), "SHIFT");
  EXPECT_EQ(
      Find<QPushButton>("CalibBtn")->toolTip(),
      "Click and move sticks several times from min to max\nwhen finished click \"finish\" or \"center\"");
  EXPECT_EQ(Find<QPushButton>("SCButton3")->toolTip(),
            "Load default joystick config (joydefault.par)\nthis file is loaded at startup");
}

TEST_F(JoyFormTest, ChoicesBecomeTheDevicesMapping) {
  // An axis on a key pair gets OrnAxis 6. Its two keys fill AxisKeys[2i] and AxisKeys[2i+1], and
  // the second key list stays enabled.
  Choose("ComboAx1", "A");
  Choose("ComboKey1", "Q");
  EXPECT_TRUE(Combo("ComboKey1")->isEnabled());
  // Choosing a channel greys that element's second key list.
  Choose("ComboAx3", "Joy CH2");
  EXPECT_FALSE(Combo("ComboKey3")->isEnabled());
  Find<QCheckBox>("Inv3")->setChecked(true);
  Choose("ComboBtn2", "SPACE");
  Choose("ComboResp", "never");
  const JoystickSettings& s = input.device.settings;
  EXPECT_EQ(s.OrnAxis, (std::array<uint8_t, 4>{6, 6, 1, 6}));
  EXPECT_EQ(s.AxisKeys[0], 'A');
  EXPECT_EQ(s.AxisKeys[1], 'Q');
  EXPECT_EQ(s.AxisSign[2], -1);
  EXPECT_EQ(s.BtnKeys[kEmergency], 32);
  // "never" is stored as -1, which the device reads as no release.
  EXPECT_EQ(s.ReleaseTime, -1);

  // "A" steps gaz down and "Q" up, through the device.
  input.device.KeyDown('Q');
  Polls(1);
  // One press of the up key steps gaz by 1/40.
  EXPECT_EQ(input.device.LastVector().Gaz, 1.0f / 40);
}

// The release delay only affects key-driven elements, so it is greyed once all four are on
// channels. It returns as soon as one element goes back to a key.
TEST_F(JoyFormTest, AllFourChannelsDisableTheReleaseDelay) {
  for (const char* combo : {"ComboAx1", "ComboAx2", "ComboAx3", "ComboAx4"}) Choose(combo, "Joy CH1");
  EXPECT_FALSE(Combo("ComboResp")->isEnabled());
  Choose("ComboAx2", "F8");
  EXPECT_TRUE(Combo("ComboResp")->isEnabled());
}

TEST_F(JoyFormTest, WithoutAJoystickChannelsAndButtonsAreGreyedWithinAPresencePeriod) {
  joystick.plugged = false;
  // Presence is rechecked every 51 polls, so 51 polls are enough for the unplug to reach the
  // window.
  Polls(51);
  // Index 5 is the last joystick channel and index 6 the first key, so only the channels are
  // greyed.
  EXPECT_FALSE(ItemEnabled("ComboAx2", 5));
  EXPECT_TRUE(ItemEnabled("ComboAx2", 6));
  // Index 20 is a joystick button and index 0 is "NONE", which stays selectable.
  EXPECT_FALSE(ItemEnabled("ComboBtn7", 20));
  EXPECT_TRUE(ItemEnabled("ComboBtn7", 0));
  EXPECT_FALSE(Find<QLabel>("ChB1")->isEnabled());
  EXPECT_FALSE(Find<QSlider>("JoyTrack6")->isEnabled());
  EXPECT_FALSE(Find<QGroupBox>("JoyGroupButtons")->isEnabled());
  // The slider's style changes colour with presence as well as its enabled state.
  EXPECT_TRUE(Find<QSlider>("JoyTrack6")->styleSheet().contains("#eef9fd"));

  // A greyed button binding falls back to "NONE"; a greyed channel keeps the key list usable.
  Combo("ComboBtn1")->setCurrentIndex(3);
  EXPECT_EQ(Combo("ComboBtn1")->currentIndex(), 0);
  Combo("ComboAx1")->setCurrentIndex(2);
  EXPECT_TRUE(Combo("ComboKey1")->isEnabled());

  joystick.plugged = true;
  Polls(2 * 51);  // found by one presence check, shown by the next
  EXPECT_TRUE(ItemEnabled("ComboAx2", 5));
  EXPECT_TRUE(Find<QSlider>("JoyTrack6")->styleSheet().contains("#79d1f2"));
}

// AxisMax[1] has no control in the window, yet it must come back unchanged. That shows loading
// does not rebuild settings from the controls.
TEST_F(JoyFormTest, LoadedFileIsShownAndKeptWhole) {
  JoystickSettings saved;
  saved.Precision = 20;
  saved.ReleaseTime = 33;
  saved.OrnAxis = {6, 2, 1, 0};
  saved.AxisSign = {1, -1, 1, 1};
  saved.AxisKeys = {'A', 'Q', 0, 0, 0, 0, 0, 0};
  // Negative codes are joystick buttons, so -3 shows as "Joystick BTN3". The last entry, 112,
  // shows as "F1".
  saved.BtnKeys = {-3, 32, 0, 0, 'N', 0, 0, 0, 0, 0, 112};
  saved.ZeroTolerance = 15;
  saved.CombinedYaw = 120;
  saved.AxisMax[1] = 60000;
  ASSERT_EQ(SaveJoystickFile(defaultFile, saved), std::nullopt);
  Click("SCButton3");
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(input.device.settings, saved) << "the update lock keeps half-filled controls from writing back";
  EXPECT_EQ(Combo("ComboBtn1")->currentText(), "Joystick BTN3");
  EXPECT_EQ(Combo("ComboBtn11")->currentText(), "F1");
  EXPECT_EQ(Combo("ComboAx1")->currentText(), "A");
  EXPECT_EQ(Combo("ComboKey1")->currentText(), "Q");
  EXPECT_EQ(Combo("ComboAx2")->currentText(), "Joy CH3");
  EXPECT_TRUE(Find<QCheckBox>("Inv2")->isChecked());
  EXPECT_EQ(Combo("ComboResp")->currentText(), "1 s");
  EXPECT_EQ(Find<QSpinBox>("EZeroTol")->value(), 15);
  EXPECT_EQ(Find<QSpinBox>("ECombMix")->value(), 120);
}

TEST_F(JoyFormTest, SaveAndLoadThroughTheDialogsAndReportConversionErrors) {
  const QString chosen = QString::fromStdString(folder + "/mine.par");
  form.chooseSaveFile = [&](QWidget*) { return chosen; };
  form.chooseLoadFile = [&](QWidget*) { return chosen; };
  // SCButton2 saves through the save dialog and SCButton4 loads through the load dialog. Changing
  // ComboAx4 in between proves the load really restored "NUM 4".
  Choose("ComboAx4", "NUM 4");
  Click("SCButton2");
  Choose("ComboAx4", "Joy CH1");
  Click("SCButton4");
  EXPECT_EQ(Combo("ComboAx4")->currentText(), "NUM 4");
  // ComboAx4's first key goes to AxisKeys[6].
  EXPECT_EQ(input.device.settings.AxisKeys[6], 100);

  // The OrnAxis list stops after two entries, and the single error names an empty value. Values
  // read before it stay applied: Precision becomes 7 and the second OrnAxis entry becomes 0.
  WriteFile(chosen.toStdString(), "Precision=7\r\nOrnAxis=1;0\r\n");
  Click("SCButton4");
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], "'' is not a valid integer value");
  EXPECT_EQ(input.device.settings.Precision, 7);
  EXPECT_EQ(input.device.settings.OrnAxis[1], 0);

  // SCButton1 writes the default file directly, with no dialog.
  Click("SCButton1");
  EXPECT_TRUE(std::filesystem::exists(defaultFile));
  // An empty path from the dialog counts as a cancel, so nothing is loaded and no error is added.
  form.chooseLoadFile = [](QWidget*) { return QString(); };
  Click("SCButton4");  // cancelled: nothing happens
  EXPECT_EQ(errors.size(), 1);
}

TEST_F(JoyFormTest, CalibrateFinishAndCentre) {
  // The one button both starts calibration and, relabelled "finish", ends it. Centring also ends
  // calibration.
  Click("CalibBtn");
  EXPECT_EQ(Find<QPushButton>("CalibBtn")->text(), "finish");
  EXPECT_TRUE(input.device.Calibrating());
  Click("CenterBtn");
  EXPECT_EQ(Find<QPushButton>("CalibBtn")->text(), "calibrate");
  EXPECT_FALSE(input.device.Calibrating());
  Click("CalibBtn");
  Click("CalibBtn");
  EXPECT_EQ(Find<QPushButton>("CalibBtn")->text(), "calibrate");
  EXPECT_FALSE(input.device.Calibrating());
}

TEST_F(JoyFormTest, BarsLampsAndTheMixFollowTheDevice) {
  // Pitch is on the second channel and not inverted, so a full 65535 deflection shows -20 on both
  // the channel bar and the pitch bar.
  Choose("ComboAx3", "Joy CH2");
  Choose("ComboBtn6", "C");
  joystick.positions[1] = 65535;
  // Bit 4 is the fifth raw button, so the fifth checkbox in the joystick group lights.
  joystick.buttons = 1u << 4;
  // 'C' is bound to combined yaw. While it is held, the action lamp is checked and the mix spin
  // box becomes editable.
  input.device.KeyDown('C');
  Polls(1);
  EXPECT_EQ(Find<QSlider>("JoyTrack2")->value(), -20);
  EXPECT_EQ(Find<QSlider>("OrnTrack3")->value(), -20);
  const QList<QCheckBox*> buttons = Find<QGroupBox>("JoyGroupButtons")->findChildren<QCheckBox*>();
  EXPECT_TRUE(buttons[4]->isChecked());
  const QList<QCheckBox*> actions = Find<QGroupBox>("OrnGroupButtons")->findChildren<QCheckBox*>();
  EXPECT_EQ(actions[kCombinedYaw]->text(), "phi+yaw");
  EXPECT_TRUE(actions[kCombinedYaw]->isChecked());
  EXPECT_TRUE(Find<QSpinBox>("ECombMix")->isEnabled());
  // The mix writes straight through to the device setting.
  Find<QSpinBox>("ECombMix")->setValue(150);
  EXPECT_EQ(input.device.settings.CombinedYaw, 150);
}

TEST_F(JoyFormTest, OpensCentredOnTheScreen) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QPoint centre = form.screen()->availableGeometry().center();
  // The 40-pixel allowance covers the window frame and any rounding by the window manager.
  EXPECT_LE((form.frameGeometry().center() - centre).manhattanLength(), 40);
}

}  // namespace
}  // namespace ornix
