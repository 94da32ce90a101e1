// The pad and the keyboard through the main window, to the command port of a loopback listener.
#include "app/flight_pad.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "app/caption_button.h"
#include "app/main_form.h"
#include "app/program_flight_status.h"
#include "app/qt_window_dispatcher.h"
#include "app/types_and_vars.h"
#include "input/joy_form.h"
#include "link/posix_link_sockets.h"
#include "link/udp_send_socket.h"
#include "support/at_lines.h"
#include "support/fake_clock.h"
#include "support/loopback.h"
#include "support/main_window.h"
#include "support/scripted_joystick.h"

namespace ornix {
namespace {

using Strings = std::vector<std::string>;
// Pilot input's commands go to a listener on a port of its own, so the tests of this fixture,
// run in parallel, never read each other's datagrams.
constexpr const char* kInputPeer = "127.0.10.1";

const QColor kActive(89, 227, 92);
const QColor kIdle(157, 173, 230);

class FlightPadTest : public ::testing::Test {
 protected:
  FlightPadTest() {
    window.session.CmdTimer().Stop();  // the link's own traffic is not under test
    channel.CmdSocket = std::make_unique<TMyUDPSendSocket>(kInputPeer, listener.Port());
    form.AttachPilotInput(input, &joyForm);
    vars.controlEnabled = true;
    JoystickSettings& s = input.device.settings;
    s.AxisKeys[0] = 'A';  // gaz down, BJ0
    s.AxisKeys[1] = 'Q';  // gaz up, BJ1
    s.BtnKeys[kEmergency] = ' ';
    s.BtnKeys[kNoHover] = 'N';
    s.BtnKeys[kFlipRight] = 104;  // NUM 8
    input.Service();
  }

  static DroneEndpoints Loopback() {
    DroneEndpoints endpoints;
    endpoints.host = "127.0.10.2";
    return endpoints;
  }
  CaptionButton* Button(const char* name) { return form.findChild<CaptionButton*>(name); }
  void Pass(uint32_t ms) {
    for (uint32_t i = 0; i < ms; ++i) {
      clock.Advance(1);
      input.Service();
    }
  }
  void Key(QWidget* target, QEvent::Type type, int key, bool autoRepeat = false,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
  }
  Strings Wire() {
    Strings lines;
    while (const auto datagram = listener.Receive(std::chrono::milliseconds(100)))
      lines.push_back(testing::Unnumbered(*datagram));
    return lines;
  }

  testing::FakeClock clock{5000};
  TypesAndVars vars{clock, NumberFormat{}, Loopback(), "/tmp"};
  PosixLinkSockets sockets{vars.endpoints, WindowThreadDispatcher()};
  testing::UdpListener listener{kInputPeer, 0};
  AtChannel channel{vars.log};
  testing::ScriptedJoystick joystick;
  testing::CountingScreenSaver screenSaver;
  ProgramFlightStatus status{vars};
  // Pilot input outlives the main window, whose pad and key hook hold on to it.
  PilotInput input{clock, joystick, channel, vars.log, vars.format, status, screenSaver};
  testing::MainWindow window{vars, sockets};
  TMainForm& form = window.form;
  TJoyForm joyForm{input, "/nonexistent/joydefault.par", vars.format, &form};
};

TEST_F(FlightPadTest, HoldingBJ1ClimbsToFullAndReleaseDelayBringsItBack) {
  QTest::mousePress(Button("BJ1"), Qt::LeftButton);
  EXPECT_EQ(Button("BJ1")->FaceColor(), kActive);
  Pass(1000);
  EXPECT_EQ(input.device.LastVector().Gaz, 1.0f);
  QTest::mouseRelease(Button("BJ1"), Qt::LeftButton);
  EXPECT_EQ(Button("BJ1")->FaceColor(), kIdle);
  Pass(700);
  EXPECT_EQ(input.device.LastVector().Gaz, 0.0f);
  // One command per poll that saw a step, one at full climb, one back at rest.
  const Strings wire = Wire();
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "AT*PCMD_MAG=#,0,0,0,1065353216,0,0,0"), 1);
  ASSERT_FALSE(wire.empty());
  EXPECT_EQ(wire.back(), "AT*PCMD_MAG=#,0,0,0,0,0,0,0");
}

TEST_F(FlightPadTest, AHeldKeyPressesItsPadButtonAndAutoRepeatAddsNothing) {
  Key(&form, QEvent::KeyPress, Qt::Key_Q);
  EXPECT_TRUE(Button("BJ1")->isDown());
  EXPECT_EQ(Button("BJ1")->FaceColor(), kActive);
  for (int i = 0; i < 50; ++i) Key(&form, QEvent::KeyPress, Qt::Key_Q, true);
  Pass(400);  // 20 repeat steps: the pad's pace, not the keyboard's
  Key(&form, QEvent::KeyRelease, Qt::Key_Q);
  EXPECT_FALSE(Button("BJ1")->isDown());
  Pass(30);
  EXPECT_EQ(input.device.LastVector().Gaz, 0.5f);
  const Strings wire = Wire();
  ASSERT_FALSE(wire.empty());
  EXPECT_EQ(wire.back(), "AT*PCMD_MAG=#,0,0,0,1056964608,0,0,0");
}

// Full screen is the picture alone, with the panel over it, on the main window itself: the key
// hook takes the main window's keys, so the pilot keeps flying.
TEST_F(FlightPadTest, FullScreenHidesStripAndMenuKeepsTheKeysAndEscOrADoubleClickLeavesIt) {
  form.show();
  form.activateWindow();  // the menu's shortcuts belong to the active window
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QWidget* strip = form.findChild<QWidget*>("SCPanel1");
  QTest::keyClick(&form, Qt::Key_F11);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.isFullScreen(); }));
  EXPECT_FALSE(strip->isVisible());
  EXPECT_FALSE(form.menuBar()->isVisible());

  Key(&form, QEvent::KeyPress, Qt::Key_Q);
  EXPECT_TRUE(Button("BJ1")->isDown());
  Pass(400);
  Key(&form, QEvent::KeyRelease, Qt::Key_Q);
  EXPECT_FALSE(Button("BJ1")->isDown());
  Pass(30);
  EXPECT_EQ(Wire().back(), "AT*PCMD_MAG=#,0,0,0,1056964608,0,0,0");

  QTest::keyClick(&form, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isFullScreen(); }));
  EXPECT_TRUE(strip->isVisible());
  EXPECT_TRUE(form.menuBar()->isVisible());

  QWidget* picture = form.findChild<QWidget*>("VideoWindow1");
  QTest::mouseDClick(picture, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.isFullScreen(); }));
  QTest::mouseDClick(picture, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isFullScreen(); }));
  EXPECT_TRUE(strip->isVisible());
}

TEST_F(FlightPadTest, AHeldToggleKeyFlipsItsModeOnce) {
  Key(&form, QEvent::KeyPress, Qt::Key_N);
  for (int i = 0; i < 30; ++i) {
    Key(&form, QEvent::KeyPress, Qt::Key_N, true);
    Pass(30);
  }
  Key(&form, QEvent::KeyRelease, Qt::Key_N);
  Pass(30);
  EXPECT_TRUE(input.modes.NoHover);
  EXPECT_EQ(Button("BB4_")->FaceColor(), kActive);
  EXPECT_FALSE(form.findChild<QAction*>("Debug1")->isVisible()) << "a held key is one press of the unlock";
}

TEST_F(FlightPadTest, EmergencyFromKeyOrButtonSendsItsTwoCommandsAndLightsBriefly) {
  Key(&form, QEvent::KeyPress, Qt::Key_Space);
  Pass(60);
  EXPECT_EQ(Button("BB1_")->FaceColor(), QColor(255, 0, 0));
  Key(&form, QEvent::KeyRelease, Qt::Key_Space);
  Pass(150);
  EXPECT_EQ(Button("BB1_")->FaceColor(), QColor(255, 149, 157));
  QTest::mousePress(Button("BB1_"), Qt::LeftButton);
  Pass(60);
  QTest::mouseRelease(Button("BB1_"), Qt::LeftButton);
  EXPECT_EQ(Wire(), (Strings{"AT*REF=#,290717696", "AT*REF=#,290717952", "AT*REF=#,290717696",
                             "AT*REF=#,290717952"}));
}

// The unlit buttons show the window's face colour, not the lamp colour of the take-off button.
TEST_F(FlightPadTest, UnlitActionButtonsShowTheWindowsFaceAfterATakeOffPress) {
  QTest::mousePress(Button("BB0_"), Qt::LeftButton);
  QTest::mouseRelease(Button("BB0_"), Qt::LeftButton);
  Pass(200);
  const QColor face = form.palette().color(QPalette::Button);
  for (int j = 2; j <= 10; ++j) {
    const QString name = QString("BB%1_").arg(j);
    EXPECT_EQ(Button(name.toLatin1())->FaceColor(), face) << name.toStdString();
  }
}

class ActiveFlightPadTest : public FlightPadTest {
 protected:
  ActiveFlightPadTest() {
    form.show();
    form.activateWindow();  // shortcuts and the key hook act in the active window
  }
};

// F8 is the snapshot key by default; bound to a flip, it flies and takes no snapshot.
TEST_F(ActiveFlightPadTest, AFlightKeyIsNeverTakenByAVideoShortcut) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  input.device.settings.BtnKeys[kFlipForward] = 119;  // F8
  QSignalSpy snapshots(form.findChild<QAction*>("Snapshot1"), &QAction::triggered);
  QTest::keyClick(&form, Qt::Key_F8);
  Pass(60);
  const Strings wire = Wire();
  ASSERT_EQ(wire.size(), 1u);
  EXPECT_NE(wire[0].find("\"control:flight_anim\",\"16,15\""), std::string::npos) << wire[0];
  EXPECT_EQ(snapshots.count(), 0);
}

// The release of a key held while another window takes the keyboard never reaches the program:
// the pad lets go by itself, and the element returns to zero through the release delay.
TEST_F(ActiveFlightPadTest, AKeyHeldWhenTheKeyboardGoesElsewhereIsLetGo) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  Key(&form, QEvent::KeyPress, Qt::Key_Q);
  Pass(400);
  ASSERT_GT(input.device.LastVector().Gaz, 0.0f);
  QWidget elsewhere;
  elsewhere.show();
  elsewhere.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
  EXPECT_FALSE(Button("BJ1")->isDown());
  EXPECT_EQ(Button("BJ1")->FaceColor(), kIdle);
  Pass(700);
  EXPECT_EQ(input.device.LastVector().Gaz, 0.0f);
  EXPECT_EQ(Wire().back(), "AT*PCMD_MAG=#,0,0,0,0,0,0,0");
}

TEST_F(FlightPadTest, KeypadKeysHaveTheirOwnCodesAndBB10IsNotBB1) {
  Key(&form, QEvent::KeyPress, Qt::Key_8, false, Qt::KeypadModifier);
  Pass(60);
  Key(&form, QEvent::KeyRelease, Qt::Key_8, false, Qt::KeypadModifier);
  Key(&form, QEvent::KeyPress, Qt::Key_8);  // the main keyboard's 8 is unbound
  Pass(60);
  const Strings wire = Wire();
  ASSERT_EQ(wire.size(), 1u);
  EXPECT_NE(wire[0].find("\rAT*CONFIG=2,\"control:flight_anim\",\"19,15\""), std::string::npos) << wire[0];
}

TEST_F(FlightPadTest, JoystickMenuOpensTheWindowWhoseSpinEditsTakeNoTyping) {
  form.findChild<QAction*>("Joystick1")->trigger();
  EXPECT_TRUE(joyForm.isVisible());
  auto* zero = joyForm.findChild<QSpinBox*>("EZeroTol");
  QTest::keyClicks(zero, "25");
  EXPECT_EQ(zero->value(), 0);
  Key(zero, QEvent::KeyPress, Qt::Key_Q);  // bound keys work from this window too
  EXPECT_TRUE(Button("BJ1")->isDown());
  Key(zero, QEvent::KeyRelease, Qt::Key_Q);
}

}  // namespace
}  // namespace ornix
