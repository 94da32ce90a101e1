// What a pilot's hands do, through a real X server: xdotool types and clicks on the program's
// windows as a keyboard and a mouse would, on real time, and the datagrams of pilot input are read
// on a loopback port. Offscreen key events alone missed every fault these tests guard against.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>

#include "app/caption_button.h"
#include "app/main_form.h"
#include "app/program_flight_status.h"
#include "app/qt_window_dispatcher.h"
#include "app/types_and_vars.h"
#include "base/service_timer.h"
#include "input/joy_form.h"
#include "link/posix_link_sockets.h"
#include "link/udp_send_socket.h"
#include "support/at_lines.h"
#include "support/loopback.h"
#include "support/main_window.h"
#include "support/scripted_joystick.h"

namespace ornix {
namespace {

using Strings = std::vector<std::string>;

constexpr const char* kEmergencyPair[] = {"AT*REF=#,290717696", "AT*REF=#,290717952"};
constexpr const char* kRest = "AT*PCMD_MAG=#,0,0,0,0,0,0,0";

// Runs xdotool and keeps the window thread serving events meanwhile, so the X events reach the
// program as they are made.
bool Xdotool(const QStringList& arguments) {
  QProcess xdotool;
  xdotool.start("xdotool", arguments);
  if (!xdotool.waitForStarted(2000)) return false;
  if (!QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 5000)) return false;
  return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

class PilotHandsX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X display (run under Xvfb)";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "needs xdotool";
    // Like most pilots at a desk, no joystick: the poll sleeps between keys and each key wakes it.
    joystick.plugged = false;
    window.session.CmdTimer().Stop();  // the link's own traffic is not under test
    channel.CmdSocket = std::make_unique<TMyUDPSendSocket>(kInputPeer, listener.Port());
    form.AttachPilotInput(input, &joyForm);
    JoystickSettings& s = input.device.settings;
    s.AxisKeys[1] = 'Q';  // gaz up, BJ1
    s.BtnKeys[kEmergency] = 'E';
    s.BtnKeys[kFlipForward] = 119;  // F8, which is also the snapshot key
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_TRUE(Click(Button("BFlightEnable")));
    ASSERT_TRUE(vars.controlEnabled);
  }

  CaptionButton* Button(const char* name) { return form.findChild<CaptionButton*>(name); }
  bool Click(QWidget* widget) {
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    // Not "mousemove --sync": it waits for ever when the pointer is already there.
    return Xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
  }
  // Every datagram of pilot input, until the wire has been quiet for a while; of a configuration
  // send (two commands in one datagram), its second command.
  Strings Wire() {
    QTest::qWait(100);
    Strings lines;
    while (const auto datagram = listener.Receive(std::chrono::milliseconds(100))) {
      const size_t previousEnd = datagram->rfind('\r', datagram->size() - 2);
      lines.push_back(testing::Unnumbered(
          previousEnd == std::string::npos ? *datagram : datagram->substr(previousEnd + 1)));
    }
    return lines;
  }
  static long Count(const Strings& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
  }

  static constexpr const char* kInputPeer = "127.0.8.71";
  static DroneEndpoints Drone() {
    DroneEndpoints endpoints;
    endpoints.host = "127.0.8.72";
    return endpoints;
  }

  SystemClock clock;
  TypesAndVars vars{clock, NumberFormat{}, Drone(), "/nonexistent"};
  PosixLinkSockets sockets{vars.endpoints, WindowThreadDispatcher()};
  testing::UdpListener listener{kInputPeer, 0};
  AtChannel channel{vars.log};
  testing::ScriptedJoystick joystick;
  testing::CountingScreenSaver screenSaver;
  ProgramFlightStatus status{vars};
  PilotInput input{clock, joystick, channel, vars.log, vars.format, status, screenSaver};
  ServiceTimer timer{input};
  testing::MainWindow window{vars, sockets};
  TMainForm& form = window.form;
  TJoyForm joyForm{input, "/nonexistent/joydefault.par", vars.format, &form};
};

// A key tapped as a fast typist or a key macro does (press and release a few milliseconds apart)
// and a touchpad's tap on "emerg." each cut the motors.
TEST_F(PilotHandsX11, QuickTapsAndQuickClicksOnEmergencyEachSendThePair) {
  // Each tap waits for the one before it to reach the wire, so a slow machine cannot fold two
  // taps into one poll; the tap itself stays as quick as xdotool makes it.
  Strings wire;
  const auto cuts = [&] { return Count(wire, kEmergencyPair[1]); };
  const auto cutArrives = [&](long expected) {
    return QTest::qWaitFor(
        [&] {
          while (const auto datagram = listener.Receive(std::chrono::milliseconds(0)))
            wire.push_back(testing::Unnumbered(*datagram));
          return cuts() >= expected;
        },
        2000);
  };
  for (int tap = 1; tap <= 8; ++tap) {
    ASSERT_TRUE(Xdotool({"key", "--delay", "0", "e"}));
    EXPECT_TRUE(cutArrives(tap)) << "tap " << tap << " of E";
  }
  for (int click = 1; click <= 6; ++click) {
    ASSERT_TRUE(Click(Button("BB1_")));
    EXPECT_TRUE(cutArrives(8 + click)) << "click " << click << " on emerg.";
  }
  for (std::string& late : Wire()) wire.push_back(std::move(late));  // nothing more may come
  EXPECT_EQ(Count(wire, kEmergencyPair[0]), 14) << "each cut is the pair";
  EXPECT_EQ(cuts(), 14) << "one cut per tap or click";
}

// Q held, the keyboard taken by another program, Q let go there: the program never hears the
// release, yet the climb stops and gaz comes back to rest.
TEST_F(PilotHandsX11, AKeyHeldWhileTheFocusMovesAwayIsLetGo) {
  QProcess other;
  other.start("xlogo", {"-geometry", "100x100+900+600"});
  ASSERT_TRUE(other.waitForStarted(2000)) << "needs xlogo";
  ASSERT_TRUE(Xdotool({"keydown", "q"}));
  QTest::qWait(500);
  EXPECT_TRUE(Button("BJ1")->isDown());

  QProcess search;
  search.start("xdotool", {"search", "--sync", "--class", "xlogo"});
  ASSERT_TRUE(search.waitForFinished(5000));
  const QString xlogo = QString::fromLatin1(search.readAllStandardOutput()).split('\n').first();
  ASSERT_TRUE(Xdotool({"windowfocus", "--sync", xlogo}));
  ASSERT_TRUE(Xdotool({"keyup", "q"}));
  QTest::qWait(1500);
  const Strings wire = Wire();
  ASSERT_FALSE(wire.empty());
  EXPECT_EQ(wire.back(), kRest) << "gaz back at rest";
  EXPECT_FALSE(Button("BJ1")->isDown());
  EXPECT_EQ(input.device.LastVector().Gaz, 0.0f);
  other.kill();
  other.waitForFinished();
}

// F8 flies its flip; the snapshot, also on F8 by default, does not take the key.
TEST_F(PilotHandsX11, AFlightKeyBeatsTheVideoShortcutOnTheSameKey) {
  QSignalSpy snapshots(form.findChild<QAction*>("Snapshot1"), &QAction::triggered);
  ASSERT_TRUE(Xdotool({"key", "--delay", "100", "F8"}));
  const Strings wire = Wire();
  EXPECT_EQ(Count(wire, "AT*CONFIG=#,\"control:flight_anim\",\"16,15\""), 1);
  EXPECT_EQ(snapshots.count(), 0);
}

// An error box the program opens while the pilot flies does not take the keyboard.
TEST_F(PilotHandsX11, AnErrorBoxDuringControlLeavesTheKeyboardWithThePilot) {
  form.ShowConfigError("The drone sent a value out of range.");
  QMessageBox* box = form.findChild<QMessageBox*>();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  QTest::qWait(500);
  EXPECT_EQ(QApplication::activeWindow(), &form);
  ASSERT_TRUE(Xdotool({"key", "--delay", "0", "e"}));
  EXPECT_EQ(Count(Wire(), kEmergencyPair[1]), 1) << "the keys still fly";
}

}  // namespace
}  // namespace ornix
