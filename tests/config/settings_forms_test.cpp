// The flight and video settings windows on the offscreen platform: what a loaded configuration
// shows, what the pilot's changes write into the table, and what OK sends.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include "base/service_timer.h"
#include "config/command_script.h"
#include "config/flight_set_form.h"
#include "config/settings_window.h"
#include "config/video_set_form.h"
#include "support/recording_sender.h"

namespace ornix {
namespace {

using testing::RecordingSender;

// The same two formats as in the converter tests; only the decimal mark differs.
const NumberFormat kDot{'.', ':'};
const NumberFormat kComma{',', ':'};

// What the simulator's dump holds, as the parse leaves it in the table.
ConfigTable LoadedTable() {
  // The indoor set matches the current limits and the outdoor set differs, so a test can tell
  // which set the window took. On the labels, altitude 3000 shows as 3, vz 700 as 0.70 and the
  // angle as 0.21.
  ConfigTable t;
  t.altitude_max = 3000;
  t.euler_angle_max = 0.20943952f;
  t.control_vz_max = 700;
  t.control_yaw = 1.7453293f;
  t.indoor_euler_angle_max = 0.20943952f;
  t.indoor_control_vz_max = 700;
  t.indoor_control_yaw = 1.7453293f;
  t.outdoor_euler_angle_max = 0.34906584f;
  t.outdoor_control_vz_max = 1000;
  t.outdoor_control_yaw = 3.4906585f;
  t.codec_fps = 30;
  t.video_codec = 129;
  t.bitrate = 1000;
  t.max_bitrate = 4000;
  t.bitrate_ctrl_mode = 0;
  return t;
}

class SettingsFormsTest : public ::testing::Test {
 protected:
  // The video form's reread callback goes through the flight form's Reread, so OK in either window
  // is counted in rereads. The record-button callback stores its last argument in recordButton.
  void Make(const NumberFormat& format = kDot) {
    // Both forms work on the fixture's table: tests change table after Make, and the next Show
    // call shows the change.
    flight = std::make_unique<TFlightSetForm>(table, format, scripts, [this] { ++rereads; });
    video = std::make_unique<TVideoSetForm>(
        table, format, scripts, [this] { flight->Reread(); },
        [this](bool enabled) { recordButton = enabled; });
  }
  // Does what the arrival of a dump does: it fills both windows from the table and runs their
  // change rules.
  void Load() {
    flight->ShowFlightSettings();
    video->ShowVideoSettings();
  }
  template <typename T>
  T* Flight(const char* name) {
    // Widgets are found by object name, so these names must match the ones the forms give their
    // controls.
    auto* widget = flight->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  template <typename T>
  T* Video(const char* name) {
    auto* widget = video->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QString FlightLabel(const char* name) { return Flight<QLabel>(name)->text(); }
  QString VideoLabel(const char* name) { return Video<QLabel>(name)->text(); }
  // qWaitFor processes Qt events while it polls, for up to 2000 ms. It waits for the reread count
  // and for the runner to go idle, so every command has been sent.
  bool WaitForRereads(int count) {
    return QTest::qWaitFor([&] { return rereads == count && !scripts.Busy(); }, 2000);
  }

  ConfigTable table = LoadedTable();
  // Members are built in declaration order: the sender needs the clock, and the runner needs both.
  // The forms are declared after them and so are destroyed before them.
  SystemClock clock;
  RecordingSender sender{&clock};
  CommandScriptRunner scripts{clock, sender};
  ServiceTimer scriptTimer{scripts};
  std::unique_ptr<TFlightSetForm> flight;
  std::unique_ptr<TVideoSetForm> video;
  int rereads = 0;
  std::optional<bool> recordButton;
};

TEST_F(SettingsFormsTest, BeforeTheFirstDumpTheWindowsAreHiddenWithTheirInitialControls) {
  Make();
  EXPECT_FALSE(flight->isVisible());
  EXPECT_FALSE(video->isVisible());
  EXPECT_EQ(flight->windowTitle(), "Flight Settings");
  EXPECT_EQ(flight->width(), 241);
  EXPECT_EQ(flight->height(), 350);
  // Before any dump the controls keep their built-in ranges and values: altitude maximum 100000,
  // bitrate maximum 0, fps 15.
  EXPECT_EQ(Flight<QSlider>("TIaltitude_max")->maximum(), 100000);
  EXPECT_EQ(FlightLabel("LPoscontrol_yaw"), "50");
  EXPECT_EQ(Video<QSlider>("TIbitrate")->maximum(), 0);
  EXPECT_EQ(VideoLabel("LMaxmax_bitrate"), "50");
  EXPECT_EQ(Video<QSpinBox>("Efps")->value(), 15);
  // Building the windows runs no change rule on the table.
  EXPECT_EQ(table, LoadedTable());  // building the windows changes nothing
}

TEST_F(SettingsFormsTest, ALoadedDumpShowsPilotUnitsAndTheTableAgreesWithTheSteps) {
  Make();
  Load();
  auto* altitude = Flight<QSlider>("TIaltitude_max");
  // Positions are hundredths of the shown unit: 0.5 to 100 metres gives 50 to 10000, and 3000 mm
  // gives position 300.
  EXPECT_EQ(altitude->minimum(), 50);
  EXPECT_EQ(altitude->maximum(), 10000);
  EXPECT_EQ(altitude->value(), 300);
  EXPECT_EQ(FlightLabel("LPosaltitude_max"), "3");
  // Whole-number labels round halves away from zero, so 0.5 shows as 1.
  EXPECT_EQ(FlightLabel("LMinaltitude_max"), "1");  // 0.5 without decimals
  EXPECT_EQ(FlightLabel("LMaxaltitude_max"), "100");
  EXPECT_EQ(FlightLabel("LMineuler_angle_max"), "0.00");
  EXPECT_EQ(FlightLabel("LMaxeuler_angle_max"), "0.52");
  EXPECT_EQ(FlightLabel("LPoseuler_angle_max"), "0.21");
  EXPECT_EQ(FlightLabel("LMincontrol_vz_max"), "0.20");
  EXPECT_EQ(FlightLabel("LPoscontrol_vz_max"), "0.70");
  EXPECT_EQ(FlightLabel("LMaxcontrol_yaw"), "6.11");
  // The change rules ran: the table holds the values at the trackbars' steps.
  EXPECT_EQ(table.altitude_max, 3000);
  // Setting the position to 21 runs the change rule, which writes the step's value back to the
  // current and indoor limits. The outdoor limit keeps its exact value.
  EXPECT_FLOAT_EQ(table.euler_angle_max, 0.21f);
  EXPECT_FLOAT_EQ(table.indoor_euler_angle_max, 0.21f);
  EXPECT_FLOAT_EQ(table.outdoor_euler_angle_max, 0.34906584f);
  EXPECT_FLOAT_EQ(table.control_vz_max, 700);
  // 1.7453293 gives position 175, so the table now holds 1.75.
  EXPECT_FLOAT_EQ(table.control_yaw, 1.75f);

  // Bit rates use the same hundredths: 250 to 4000 maps to 25000 to 400000, and 1000 maps to
  // 100000.
  auto* bitrate = Video<QSlider>("TIbitrate");
  EXPECT_EQ(bitrate->minimum(), 25000);
  EXPECT_EQ(bitrate->maximum(), 400000);
  EXPECT_EQ(bitrate->value(), 100000);
  EXPECT_EQ(VideoLabel("LPosbitrate"), "1000");
  EXPECT_EQ(VideoLabel("LMinbitrate"), "250");
  EXPECT_EQ(VideoLabel("LPosmax_bitrate"), "4000");
  EXPECT_EQ(Video<QComboBox>("CmbCodec")->currentText(), "H264_360P");
  EXPECT_EQ(Video<QComboBox>("CmbVidMode")->currentText(), "Max Bitrate");
  EXPECT_EQ(Video<QSpinBox>("Efps")->value(), 30);
  // USB recording is off in this table, so the record-button callback ran with false.
  EXPECT_EQ(recordButton, false);
}

TEST_F(SettingsFormsTest, TheCommaLocaleShowsItsMarkOnLabels) {
  Make(kComma);
  Load();
  // Two-decimal labels take the comma; the whole-number altitude label has no mark to change.
  EXPECT_EQ(FlightLabel("LPoscontrol_vz_max"), "0,70");
  EXPECT_EQ(FlightLabel("LMaxeuler_angle_max"), "0,52");
  EXPECT_EQ(FlightLabel("LMaxcontrol_yaw"), "6,11");
  EXPECT_EQ(FlightLabel("LPosaltitude_max"), "3");
}

TEST_F(SettingsFormsTest, AnAltitudeAboveTheRangeIsClampedButItsLabelShowsTheValueGiven) {
  table.altitude_max = 200000;
  Make();
  Load();
  // 200000 mm is 20000 positions, and the slider clamps that to 10000. The change rule then writes
  // the clamped 100000 back to the table, while the label keeps the value that was loaded.
  EXPECT_EQ(Flight<QSlider>("TIaltitude_max")->value(), 10000);
  EXPECT_EQ(table.altitude_max, 100000);
  EXPECT_EQ(FlightLabel("LPosaltitude_max"), "200");
  // One step of the pilot: centimetres of metres, so 10 mm.
  Flight<QSlider>("TIaltitude_max")->triggerAction(QSlider::SliderSingleStepSub);
  // Position 9999 is 99.99 m, or 99990 mm. The whole-number label rounds that to 100.
  EXPECT_EQ(table.altitude_max, 99990);
  EXPECT_EQ(FlightLabel("LPosaltitude_max"), "100");
}

TEST_F(SettingsFormsTest, OutdoorFlightSwapsTheLimitSetAndLaterMovesChangeThatSet) {
  Make();
  Load();
  // Ticking the box copies the outdoor set into the current limits and moves the sliders: 1000
  // mm/s shows as 1.00, and the angle lands on position 35.
  Flight<QCheckBox>("Coutdoor")->click();
  EXPECT_TRUE(table.outdoor);
  EXPECT_FLOAT_EQ(table.control_vz_max, 1000);
  EXPECT_EQ(FlightLabel("LPoscontrol_vz_max"), "1.00");
  EXPECT_EQ(Flight<QSlider>("TFeuler_angle_max")->value(), 35);
  EXPECT_EQ(FlightLabel("LPoseuler_angle_max"), "0.35");

  // Position 150 is 1.50 m/s. With the box ticked, only the outdoor set and the current limit take
  // the 1500.
  Flight<QSlider>("TFcontrol_vz_max")->setValue(150);
  EXPECT_FLOAT_EQ(table.outdoor_control_vz_max, 1500);
  EXPECT_FLOAT_EQ(table.indoor_control_vz_max, 700);
  EXPECT_EQ(FlightLabel("LPoscontrol_vz_max"), "1.50");
}

TEST_F(SettingsFormsTest, ALoadedOutdoorStateOnlyTicksTheBox) {
  table.outdoor = true;
  table.flight_without_shell = true;
  Make();
  Load();
  EXPECT_TRUE(Flight<QCheckBox>("Coutdoor")->isChecked());
  EXPECT_TRUE(Flight<QCheckBox>("Cflight_without_shell")->isChecked());
  // Loading sets the box without running its click rule, so the current limits are not replaced by
  // the outdoor set.
  EXPECT_FLOAT_EQ(table.control_vz_max, 700);  // no swap to the outdoor set
}

// A drone flying outdoors reports the outdoor limits as its current ones: the load keeps the indoor
// set apart, so going back indoors sends the indoor limits.
TEST_F(SettingsFormsTest, ADumpFromAnOutdoorDroneLeavesTheIndoorSetAlone) {
  table.outdoor = true;
  // As an outdoor drone reports them, the current limits equal the outdoor set.
  table.euler_angle_max = table.outdoor_euler_angle_max;
  table.control_vz_max = table.outdoor_control_vz_max;
  table.control_yaw = table.outdoor_control_yaw;
  Make();
  Load();
  // Loading wrote the slider step only into the outdoor set, because the box was ticked.
  EXPECT_FLOAT_EQ(table.indoor_control_vz_max, 700);
  // Unticking copies the indoor set back into the current limits, and those are what OK sends.
  Flight<QCheckBox>("Coutdoor")->click();
  Flight<QPushButton>("SCButton1")->click();
  ASSERT_TRUE(WaitForRereads(1));
  const auto commands = sender.sent;
  // Seven settings, each followed by its acknowledgement.
  ASSERT_EQ(commands.size(), 14u);
  EXPECT_EQ(commands[0], R"(CONFIG: AT*CONFIG=#,"control:outdoor","FALSE")");
  EXPECT_EQ(commands[4], R"(CONFIG: AT*CONFIG=#,"control:euler_angle_max","0.21")");
  EXPECT_EQ(commands[6], R"(CONFIG: AT*CONFIG=#,"control:control_vz_max","700.00")");
  EXPECT_EQ(commands[8], R"(CONFIG: AT*CONFIG=#,"control:control_yaw","1.75")");
}

TEST_F(SettingsFormsTest, FlightOkSendsSevenSettingsThenRereads) {
  Make();
  Load();
  Flight<QPushButton>("SCButton1")->click();
  ASSERT_TRUE(WaitForRereads(1));
  const auto commands = sender.sent;
  ASSERT_EQ(commands.size(), 14u);
  EXPECT_EQ(commands[0], R"(CONFIG: AT*CONFIG=#,"control:outdoor","FALSE")");
  EXPECT_EQ(commands[2], R"(CONFIG: AT*CONFIG=#,"control:altitude_max","3000")");
  EXPECT_EQ(commands[4], R"(CONFIG: AT*CONFIG=#,"control:euler_angle_max","0.21")");
  EXPECT_EQ(commands[6], R"(CONFIG: AT*CONFIG=#,"control:control_vz_max","700.00")");
  EXPECT_EQ(commands[8], R"(CONFIG: AT*CONFIG=#,"control:control_yaw","1.75")");
  EXPECT_EQ(commands[12], R"(CONFIG: AT*CONFIG=#,"control:flight_without_shell","FALSE")");
  // Every odd entry is the acknowledgement that follows a setting.
  for (size_t i = 1; i < commands.size(); i += 2) EXPECT_EQ(commands[i], "CONFIG: AT*CTRL=#,5,0");
  // A real clock can only be checked for a minimum wait. The loop stops before index 12 because
  // the setting after control_level's pair follows without a wait.
  for (size_t i = 2; i < 12; i += 2) EXPECT_GE(sender.ticks[i] - sender.ticks[i - 1], 20u) << i;
  // No dump lines were shown, so the memo stays empty.
  EXPECT_TRUE(Flight<QPlainTextEdit>("Memo1")->toPlainText().isEmpty());
}

TEST_F(SettingsFormsTest, ShowAllUncoversTheDumpAndHidesItAgain) {
  Make();
  // Trailing CRs are dropped and the lines are joined with newlines.
  flight->ShowDumpLines({"control:altitude_max = 3000\r", "control:control_level = 0"});
  EXPECT_EQ(Flight<QPlainTextEdit>("Memo1")->toPlainText(),
            "control:altitude_max = 3000\ncontrol:control_level = 0");
  auto* showAll = Flight<QPushButton>("BShowAll");
  showAll->click();
  EXPECT_EQ(showAll->text(), "hide");
  // Expanded, the window is 630 pixels high; collapsed, it fits Panel1 again.
  EXPECT_EQ(flight->height(), 630);
  showAll->click();
  EXPECT_EQ(showAll->text(), "all info");
  EXPECT_EQ(flight->height(), Flight<QWidget>("Panel1")->height());
}

TEST_F(SettingsFormsTest, BitRatesSnapToStepsOf250) {
  // 1100 snaps to 1000 on load, and the slider shows position 100000.
  table.bitrate = 1100;
  Make();
  Load();
  auto* bitrate = Video<QSlider>("TIbitrate");
  EXPECT_EQ(bitrate->value(), 100000);
  EXPECT_EQ(VideoLabel("LPosbitrate"), "1000");
  EXPECT_EQ(table.bitrate, 1000);
  // 112400 is 1124, which is nearer 1000 than 1250. 112600 is 1126, which snaps to 1250.
  bitrate->setValue(112400);  // 1124: still 1000
  EXPECT_EQ(table.bitrate, 1000);
  bitrate->setValue(112600);
  EXPECT_EQ(table.bitrate, 1250);
  EXPECT_EQ(VideoLabel("LPosbitrate"), "1250");
}

TEST_F(SettingsFormsTest, AModePastTheListAndAnUnknownCodecAsTheWindowShowsThem) {
  Make();
  Load();
  table.bitrate_ctrl_mode = 5;
  table.video_codec = 140;
  // Showing again without a new Make: mode 5 is past the end of the list and selects the last
  // item, while codec 140 matches no item and leaves the previous selection.
  video->ShowVideoSettings();
  EXPECT_EQ(Video<QComboBox>("CmbVidMode")->currentText(), "Bitrate");
  EXPECT_EQ(table.bitrate_ctrl_mode, 2);  // the list moved: its change rule ran
  EXPECT_EQ(Video<QComboBox>("CmbCodec")->currentText(), "H264_360P");
  EXPECT_EQ(table.video_codec, 140);  // kept, and OK sends it back
  Video<QPushButton>("SCButton1")->click();
  ASSERT_TRUE(WaitForRereads(1));
  // sender.sent[4] is the third setting; the table's unmatched codec is sent unchanged.
  EXPECT_EQ(sender.sent[4], R"(CONFIG: AT*CONFIG=#,"video:video_codec","140")");
  // Six settings with their acknowledgements.
  EXPECT_EQ(sender.sent.size(), 12u);
}

TEST_F(SettingsFormsTest, RecordingOnUsbLocksTheCodecToTheFirstOne) {
  Make();
  Load();
  auto* usb = Video<QCheckBox>("CUsb");
  auto* codec = Video<QComboBox>("CmbCodec");
  // The click sets the flag, forces the first codec (128) and locks the list.
  usb->click();
  EXPECT_TRUE(table.video_on_usb);
  EXPECT_EQ(codec->currentText(), "MP4_360P");
  EXPECT_FALSE(codec->isEnabled());
  EXPECT_EQ(table.video_codec, 128);
  usb->click();
  EXPECT_FALSE(table.video_on_usb);
  // Unticking unlocks the list but leaves codec 128 selected.
  EXPECT_TRUE(codec->isEnabled());

  // From a dump: the box and the main window's record button follow, the click rules do not run.
  table.video_on_usb = true;
  table.video_codec = 131;
  video->ShowVideoSettings();
  EXPECT_TRUE(usb->isChecked());
  EXPECT_EQ(recordButton, true);
  EXPECT_FALSE(codec->isEnabled());
  // The refresh steps run in their order: the codec step comes after the lock and selects 131.
  EXPECT_EQ(codec->currentText(), "H264_720P");
}

TEST_F(SettingsFormsTest, OpensCentredOnTheMainWindowFirstAndWhereItWasLeftAfterwards) {
  Make();
  QWidget main;
  main.setGeometry(100, 80, 780, 490);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  OpenSettingsWindow(*video, main);
  // Centred by its own size: its frame is not known before it is first shown.
  const QRect outer = main.frameGeometry();
  // The window's own size is used rather than its frame, since before its first show the window
  // has no frame.
  EXPECT_EQ(video->pos().x(), outer.left() + (outer.width() - video->width()) / 2);
  EXPECT_EQ(video->pos().y(), outer.top() + (outer.height() - video->height()) / 2);
  EXPECT_TRUE(video->isVisible());
  EXPECT_FALSE(video->isModal());

  // Cancel only hides the window, so the moved position survives and the next open does not centre
  // it again.
  video->move(20, 30);
  video->findChild<QPushButton*>("SCButton2")->click();  // Cancel closes it
  EXPECT_FALSE(video->isVisible());
  OpenSettingsWindow(*video, main);
  EXPECT_EQ(video->pos(), QPoint(20, 30));
}

}  // namespace
}  // namespace ornix
