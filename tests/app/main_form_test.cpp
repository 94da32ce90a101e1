/*
 * Tests of the main flight window, reached through its Qt children by object name. The first
 * fixture builds the form over a fake clock, a loopback address and fake video, so ticks, presses
 * and video events are stepped by hand and the ticks the form records follow the fake clock. The
 * second fixture runs the real clock with UDP listeners on the drone's navdata and command ports.
 * There the test catches the wake-up the first tick sends, answers with a captured datagram, and
 * checks the indicators, the flight log and the session start-up that follow.
 */
#include "app/main_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <set>

#include "app/caption_button.h"
#include "app/media_controls.h"
#include "app/qt_window_dispatcher.h"
#include "app/types_and_vars.h"
#include "config/flight_set_form.h"
#include "link/posix_link_sockets.h"
#include "support/fake_clock.h"
#include "support/fixtures.h"
#include "support/loopback.h"
#include "support/main_window.h"
#include "support/widget_events.h"
#include "video/display_form.h"

namespace ornix {
namespace {

class MainFormTest : public ::testing::Test {
 protected:
  // Only the host is set; every other endpoint keeps its default, so the video address becomes
  // host:5555 as the video test expects.
  static DroneEndpoints Loopback(const char* host) {
    DroneEndpoints endpoints;
    endpoints.host = host;
    return endpoints;
  }
  // A missing child is reported as a non-fatal failure naming it, and the pointer comes back as
  // found, so the message says which widget was absent.
  template <typename T>
  T* Find(const char* name) {
    T* child = form.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  // The face colour is read from the caption button itself rather than its palette, since the
  // tests compare it with the design's colours.
  QColor Face(const char* name) { return Find<CaptionButton>(name)->FaceColor(); }

  // Members are initialised in declaration order: vars reads the clock, sockets takes
  // vars.endpoints, the window takes both, and form and video refer into the window, so this order
  // must be kept. The clock starts at 5000, which is why the start tick is 5000 and a recording
  // 2500 ms later is logged at 7500.
  testing::FakeClock clock{5000};
  TypesAndVars vars{clock, NumberFormat{}, Loopback("127.0.6.10"), "/tmp"};
  PosixLinkSockets sockets{vars.endpoints, WindowThreadDispatcher()};
  testing::MainWindow window{vars, sockets};
  TMainForm& form = window.form;
  testing::FakeVideo& video = *window.video;
};

TEST_F(MainFormTest, StartsWithTheLayoutCaptionsAndColoursOfTheDesign) {
  EXPECT_EQ(form.windowTitle(), "Ornix PC flight");
  EXPECT_EQ(form.minimumSize(), QSize(780, 490));
  EXPECT_EQ(Find<QWidget>("SCPanel1")->height(), 60);
  EXPECT_EQ(Find<QWidget>("SCPanel4")->width(), 198);
  EXPECT_EQ(Find<QWidget>("SCPanel2")->width(), 568);
  EXPECT_EQ(Find<QProgressBar>("BarWIFI")->value(), 100);
  EXPECT_EQ(Find<QProgressBar>("BarWIFI")->size(), QSize(166, 5));
  for (const char* value : {"LInd0", "LInd1", "LInd2", "LInd3", "LInd4", "LInd5", "LInd6"})
    EXPECT_EQ(Find<QLabel>(value)->text(), " ") << value;
  EXPECT_EQ(Find<QLabel>("LInd0")->palette().color(QPalette::WindowText), QColor(0, 64, 0));

  EXPECT_EQ(Find<QPushButton>("BFlightEnable")->text(), "Start Control");
  EXPECT_EQ(Face("BFlightEnable"), QColor(200, 197, 207));
  EXPECT_EQ(Find<QPushButton>("BB0_")->text(), "takeoff\r/ land");
  EXPECT_EQ(Face("BB0_"), QColor(175, 254, 193));
  EXPECT_EQ(Face("BB1_"), QColor(255, 149, 157));
  // Every pad button, BJ0 through BJ7, shares one face colour.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(Face(qPrintable(QString("BJ%1").arg(k))), QColor(157, 173, 230));
  EXPECT_TRUE(window.session.CmdTimer().Timer().isActive());
  EXPECT_EQ(window.session.CmdTimer().Timer().interval(), 50) << "the link's first tick";
}

TEST_F(MainFormTest, MenuItemsStartAsDesignedAndAQuickSeriesOfActionPressesUnlocksThem) {
  EXPECT_TRUE(Find<QAction>("Joystick1")->isEnabled());
  EXPECT_TRUE(Find<QAction>("About1")->isEnabled());
  for (const char* name : {"Settings1", "Video1", "Display1", "CustomCMD1"})
    EXPECT_FALSE(Find<QAction>(name)->isEnabled()) << name;
  EXPECT_FALSE(Find<QAction>("Debug1")->isVisible());

  // i % 3 + 2 cycles the presses through BB2_, BB3_ and BB4_, with 50 fake milliseconds between
  // them, so the whole series counts as quick.
  for (int i = 0; i < DebugUnlock::kSeriesLength; ++i) {
    QTest::mouseClick(Find<QPushButton>(qPrintable(QString("BB%1_").arg(i % 3 + 2))), Qt::LeftButton);
    clock.Advance(50);
  }
  EXPECT_TRUE(Find<QAction>("Debug1")->isVisible());
  for (const char* name : {"Settings1", "Video1", "Display1", "CustomCMD1"})
    EXPECT_TRUE(Find<QAction>(name)->isEnabled()) << name;
}

TEST_F(MainFormTest, TheControlSwitchTogglesItsTwoLineCaptionColourAndStartTick) {
  auto* button = Find<QPushButton>("BFlightEnable");
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(vars.controlEnabled);
  EXPECT_EQ(button->text(), "Stop\rControl");
  EXPECT_EQ(Face("BFlightEnable"), QColor(96, 234, 120));
  EXPECT_EQ(vars.controlStartTick, 5000u);

  // 700 ms later the switch is turned off; the recorded start tick must stay at 5000, not move to
  // 5700.
  clock.Advance(700);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_FALSE(vars.controlEnabled);
  EXPECT_EQ(button->text(), "Start\rControl");
  EXPECT_EQ(Face("BFlightEnable"), QColor(200, 197, 207));
  EXPECT_EQ(vars.controlStartTick, 5000u) << "switching off keeps the start tick";
}

TEST_F(MainFormTest, TheWifiBarShowsTheQualityInSlicesFromRedToLime) {
  form.ShowWifiQuality(70);
  EXPECT_EQ(Find<QLabel>("LInd6")->text(), "70");
  const QImage bar = Find<QProgressBar>("BarWIFI")->grab().toImage();
  const QColor first = bar.pixelColor(1, 2);
  // At 70 % of a 166-pixel bar the fill ends at 166 * 70 / 100 = 116 pixels in integer arithmetic,
  // so x = 113 is inside the last filled slice and x = 160 is past the fill.
  const QColor last = bar.pixelColor(166 * 70 / 100 - 3, 2);
  EXPECT_GT(first.red(), 240);
  EXPECT_LT(first.green(), 15);
  EXPECT_GT(last.green(), last.red()) << "at 70 % the last slice leans to lime";
  EXPECT_EQ(bar.pixelColor(160, 2), QColor(64, 64, 64)) << "the rest of the bar stays empty";

  form.BlankWifiQuality();
  EXPECT_EQ(Find<QProgressBar>("BarWIFI")->value(), 0);
  EXPECT_EQ(Find<QLabel>("LInd6")->text(), " ");
}

TEST_F(MainFormTest, ALowBatteryTurnsTheFigureRedAndBlinksUntilItRecovers) {
  auto* battery = Find<QLabel>("LInd0");
  const QColor green = battery->palette().color(QPalette::WindowText);
  NavIndicators shown;
  shown.battery = "15";
  shown.batteryAlarm = BatteryAlarm::Low;
  form.ShowIndicators(shown);
  const QColor red(220, 0, 0);
  EXPECT_EQ(battery->palette().color(QPalette::WindowText), red);
  std::set<QRgb> seen;
  // qWaitFor polls for up to 3000 ms while events run, collecting each distinct colour; a second
  // colour means the blink timer has switched the figure at least once.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        seen.insert(battery->palette().color(QPalette::WindowText).rgb());
        return seen.size() == 2;
      },
      3000))
      << "the figure blinks";
  form.ShowIndicators(shown);  // the next datagram does not restart the blinking

  shown.batteryAlarm = BatteryAlarm::None;
  form.ShowIndicators(shown);
  EXPECT_EQ(battery->palette().color(QPalette::WindowText), green);
  EXPECT_FALSE(Find<QTimer>("BatteryBlinkTimer")->isActive()) << "no more blinking";
}

TEST_F(MainFormTest, FlipsThePadCrossesWithTheModeBox) {
  // The crosses start with gaz at (32, 3) and pitch at (95, 3); one click on the mode box must
  // swap exactly these two positions.
  const QPoint gazUp = Find<QWidget>("BJ1")->pos();
  const QPoint pitchUp = Find<QWidget>("BJ5")->pos();
  EXPECT_EQ(gazUp, QPoint(32, 3));
  EXPECT_EQ(pitchUp, QPoint(95, 3));
  QTest::mouseClick(Find<QWidget>("CJoyMode"), Qt::LeftButton);
  EXPECT_EQ(Find<QWidget>("BJ1")->pos(), pitchUp);
  EXPECT_EQ(Find<QWidget>("BJ5")->pos(), gazUp);
}

TEST_F(MainFormTest, TheLoadStepsWindowPartEnablesTheMenusAndStartsTheVideo) {
  form.StartVideo();
  form.EnableConfigMenus();
  // Starting the video only records the address with the fake video, and the port comes from the
  // endpoints, not the host string.
  EXPECT_EQ(video.starts, std::vector<std::string>{"127.0.6.10:5555"}) << "the drone's video port";
  EXPECT_TRUE(Find<QAction>("Settings1")->isEnabled());
  EXPECT_TRUE(Find<QAction>("CustomCMD1")->isEnabled());
  EXPECT_FALSE(Find<QAction>("Video1")->isEnabled()) << "until the first picture";

  // Connection events start nothing; the first frame completes the video, and only the first.
  video.Deliver(SOCK_CONNECTING);
  video.Deliver(SOCK_CONNECTED);
  EXPECT_FALSE(Find<QAction>("Display1")->isEnabled());
  video.Deliver(SOCK_DATA);
  EXPECT_TRUE(Find<QAction>("Video1")->isEnabled());
  EXPECT_TRUE(Find<QAction>("Display1")->isEnabled());
  // The picture controls take the running video's ranges.
  EXPECT_EQ(form.Display()->Brightness->minimum(), -100);
  EXPECT_EQ(form.Display()->Brightness->maximum(), 100);

  // A codec change starts the video again on the same address.
  form.StartVideo();
  EXPECT_EQ(video.starts.size(), 2u);
  EXPECT_EQ(video.starts.back(), "127.0.6.10:5555");
}

TEST_F(MainFormTest, ARecordingBegunIsWrittenToTheFlightLog) {
  clock.Advance(2500);
  // The signal is emitted directly, without real media; the flight log gets the fake clock's tick,
  // 5000 + 2500 = 7500, and the 120 passes through unchanged.
  emit form.Media()->RecordingBegan("/videos/ornix-20261213-101500.mkv", 120);
  ASSERT_EQ(window.flightLog.recordings.size(), 1u);
  EXPECT_EQ(window.flightLog.recordings[0],
            (testing::FakeFlightLog::Recorded{7500, 120, "/videos/ornix-20261213-101500.mkv"}))
      << "at the window's tick, with the age of the first frame";
}

TEST_F(MainFormTest, TheSettingsWindowsRereadAsksTheSessionForAFreshDump) {
  // Reread only raises the pending flag on the link state; nothing is sent from here.
  EXPECT_FALSE(vars.link.configRequestPending);
  Find<TFlightSetForm>("FlightSetForm")->Reread();
  EXPECT_TRUE(vars.link.configRequestPending) << "the session sends the request at its next tick";
}

TEST_F(MainFormTest, ClosingTheWindowStopsTheLink) {
  form.show();
  ASSERT_TRUE(window.session.CmdTimer().Timer().isActive());
  form.close();
  EXPECT_FALSE(window.session.CmdTimer().Timer().isActive()) << "no more ticks";
}

TEST_F(MainFormTest, AConfigurationErrorIsShownWithoutBlockingTheWindow) {
  form.show();
  form.ShowConfigError("control:altitude_max = high");
  // The last visible box wins, so the assertion holds even when hidden boxes stay among the form's
  // children.
  QMessageBox* shown = nullptr;
  for (auto* box : form.findChildren<QMessageBox*>())
    if (box->isVisible()) shown = box;
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->isModal()) << "the link and the video keep running while the pilot reads it";
  EXPECT_EQ(shown->text(), "control:altitude_max = high");

  // The same error again (the next session's dump) does not stack a copy; another one is shown.
  const auto visible = [&] {
    int count = 0;
    for (auto* box : form.findChildren<QMessageBox*>()) count += box->isVisible();
    return count;
  };
  form.ShowConfigError("control:altitude_max = high");
  EXPECT_EQ(visible(), 1);
  form.ShowConfigError("control:euler_angle_max = steep");
  EXPECT_EQ(visible(), 2);
}

// A loopback drone that answers the telemetry wake-up with a captured datagram.
class MainFormWithDroneTest : public ::testing::Test {
 protected:
  static DroneEndpoints Drone() {
    DroneEndpoints endpoints;
    endpoints.host = "127.0.6.20";
    return endpoints;
  }
  SystemClock clock;
  // The comma decimal separator is what turns the 534 mm altitude into "0,5" on the indicator.
  TypesAndVars vars{clock, NumberFormat{',', ':'}, Drone(), "/tmp"};
  PosixLinkSockets sockets{vars.endpoints, WindowThreadDispatcher()};
  // The listeners are fixture members, built before the window the test body creates, so they are
  // bound before the first tick sends its wake-up.
  testing::UdpListener telemetry{"127.0.6.20", DroneEndpoints::kNavdataPort};
  testing::UdpListener commands{"127.0.6.20", DroneEndpoints::kCommandPort};
};

TEST_F(MainFormWithDroneTest, CapturedTelemetryReachesTheIndicatorsAndStartsTheSession) {
  testing::MainWindow window{vars, sockets};
  TMainForm& form = window.form;
  form.show();
  const std::string flying = testing::ReadFixture("navdata-demo-flying.bin");
  // The captured navdata fixture is expected to be exactly 500 bytes; any other size means the
  // wrong file was read.
  ASSERT_EQ(flying.size(), 500u);
  // The first timer tick creates the telemetry socket, which sends its one-byte wake-up.
  std::optional<std::string> wakeUp;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (wakeUp = telemetry.Receive(std::chrono::milliseconds(1))).has_value(); }, 3000));
  EXPECT_EQ(*wakeUp, std::string(1, '\x01'));
  // A drone streams: the datagram that starts the link is not decoded, a later one is.
  auto* battery = form.findChild<QLabel*>("LInd0");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The reply is repeated on every poll, because the first datagram only starts the link and
        // a later one has to arrive before the battery reads 76.
        telemetry.ReplyToLastSender(flying);
        return battery->text() == "76";
      },
      3000))
      << battery->text().toStdString();
  EXPECT_EQ(form.findChild<QLabel*>("LInd1")->text(), "0,5") << "altitude 534 mm, the user's decimal comma";
  EXPECT_TRUE(vars.navdata.State().Flying());
  EXPECT_TRUE(window.flightLog.begun) << "the drone answered: the flight's log starts";
  EXPECT_GT(window.flightLog.telemetry, 0);

  // The same figures again and again: the captions stay as they are and are not repainted.
  testing::PaintCounter batteryPaints(*battery);
  for (int i = 0; i < 4; ++i) {
    telemetry.ReplyToLastSender(flying);
    testing::ProcessEventsFor(110);  // past the 100 ms throttle: each one is decoded
  }
  EXPECT_EQ(batteryPaints.count, 0);
  EXPECT_EQ(battery->text(), "76");

  // The datagram started the link: the next tick runs the session start-up on the command port.
  bool sessionSeen = false;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Each poll drains every line received, because other AT commands arrive mixed in with the
        // session id line.
        while (auto line = commands.Receive(std::chrono::milliseconds(1)))
          sessionSeen |= *line == "AT*CONFIG=1,\"custom:session_id\",\"b2989bb7\"\r";
        return sessionSeen;
      },
      3000));
  // The same session id line must also appear among the commands the window handed to the flight
  // log.
  EXPECT_NE(std::find(window.flightLog.commands.begin(), window.flightLog.commands.end(),
                      "AT*CONFIG=1,\"custom:session_id\",\"b2989bb7\"\r"),
            window.flightLog.commands.end())
      << "what is sent to the drone goes into the flight log";
}

}  // namespace
}  // namespace ornix
