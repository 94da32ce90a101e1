// The joystick window's "Gamepad layout" with virtual game controllers of two layouts: the lists it
// fills, and the sticks and buttons reaching a listener on the command port.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "input/joy_form.h"
#include "input/sdl_joystick.h"
#include "link/at_channel.h"
#include "link/drone_endpoints.h"
#include "link/udp_send_socket.h"
#include "pilot_fixture.h"
#include "support/at_lines.h"
#include "support/loopback.h"
#include "test_gamepads.h"

namespace ornix {
namespace {

using Strings = std::vector<std::string>;

// The program's pilot input and joystick window, a pad attached before it looks for one, and a
// listener on `drone`'s command port.
struct Station {
  Station(const testing::VirtualPad& pad, const std::string& drone)
      : stick(pad), listener(drone, DroneEndpoints::kCommandPort) {
    channel.CmdSocket = std::make_unique<TMyUDPSendSocket>(drone, DroneEndpoints::kCommandPort);
    input.Service();
  }
  ~Station() { std::filesystem::remove_all(folder); }

  template <typename T>
  T* Find(const char* name) {
    T* child = form.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QString Text(const char* combo) { return Find<QComboBox>(combo)->currentText(); }
  bool Checked(const char* box) { return Find<QCheckBox>(box)->isChecked(); }
  void Polls(int count) {
    for (int i = 0; i < count; ++i) {
      clock.Advance(TKVLJoystick::kPollMs);
      input.Service();
    }
  }
  // Every datagram that arrived, until the wire has been quiet for a while.
  Strings Wire() {
    Strings lines;
    while (const auto datagram = listener.Receive(std::chrono::milliseconds(100)))
      lines.push_back(testing::Unnumbered(*datagram));
    return lines;
  }

  testing::VirtualJoystick stick;
  testing::UdpListener listener;
  testing::FakeClock clock{5000};
  SdlJoystick joystick;
  DebugLog log{clock, NumberFormat{}};
  AtChannel channel{log};
  testing::FakeFlightStatus status;
  testing::CountingScreenSaver screenSaver;
  PilotInput input{clock, joystick, channel, log, NumberFormat{}, status, screenSaver};
  const std::string folder = ::testing::TempDir() + "/gamepad_window_" + std::to_string(::getpid());
  const std::string defaultFile = folder + "/joydefault.par";
  TJoyForm form{input, defaultFile, NumberFormat{}};
};

struct Layout {
  const testing::VirtualPad& pad;
  const char* drone;
  int leftY, rightY;  // raw axes
  int south;          // raw button of take-off and landing
  // Gaz, yaw, pitch, roll; take-off, emergency, trim, camera; the four flips.
  std::array<const char*, 4> axes;
  std::array<const char*, 4> actions;
  std::array<const char*, 4> flips;
  const char* note;
};

class GamepadWindow : public ::testing::TestWithParam<Layout> {};

TEST_P(GamepadWindow, TheButtonFillsTheListsAndTheSticksFlyOnTheirElements) {
  const Layout& layout = GetParam();
  Station station(layout.pad, layout.drone);
  ASSERT_TRUE(station.stick.Attached()) << SDL_GetError();
  // A pilot who flew with keys: take-off on "SPACE", the flips on the arrows.
  const auto choose = [&](const char* combo, const char* text) {
    QComboBox* list = station.Find<QComboBox>(combo);
    list->setCurrentIndex(list->findText(text));
  };
  choose("ComboBtn1", "SPACE");
  for (const char* flip : {"ComboBtn8", "ComboBtn9", "ComboBtn10", "ComboBtn11"}) choose(flip, "UP ARR");
  QPushButton* button = station.Find<QPushButton>("GamepadBtn");
  ASSERT_TRUE(button->isEnabled());

  QTest::mouseClick(button, Qt::LeftButton);
  const char* axisLists[] = {"ComboAx1", "ComboAx2", "ComboAx3", "ComboAx4"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(station.Text(axisLists[i]), layout.axes[i]) << axisLists[i];
  EXPECT_TRUE(station.Checked("Inv1") && station.Checked("Inv3"));
  EXPECT_FALSE(station.Checked("Inv2") || station.Checked("Inv4"));
  const char* actionLists[] = {"ComboBtn1", "ComboBtn2", "ComboBtn3", "ComboBtn4"};
  for (int j = 0; j < 4; ++j) EXPECT_EQ(station.Text(actionLists[j]), layout.actions[j]) << actionLists[j];
  const char* flipLists[] = {"ComboBtn8", "ComboBtn9", "ComboBtn10", "ComboBtn11"};
  for (int j = 0; j < 4; ++j) EXPECT_EQ(station.Text(flipLists[j]), layout.flips[j]) << flipLists[j];
  EXPECT_EQ(station.Find<QLabel>("GamepadNote")->text().toStdString(), layout.note);
  EXPECT_FALSE(station.Find<QComboBox>("ComboResp")->isEnabled()) << "no element is left on keys";
  EXPECT_FALSE(std::filesystem::exists(station.defaultFile)) << "nothing is saved before the pilot saves";

  // The right stick pushed forward flies forward, the left one climbs, the lower face button takes off.
  station.Wire();
  station.stick.SetAxis(layout.rightY, -32768);
  station.Polls(2);
  EXPECT_EQ(station.Wire(), Strings{"AT*PCMD_MAG=#,1,0,-1082130432,0,0,0,0"});
  station.stick.SetAxis(layout.leftY, -32768);
  station.Polls(2);
  EXPECT_EQ(station.Wire(), Strings{"AT*PCMD_MAG=#,1,0,-1082130432,1065353216,0,0,0"});
  station.stick.SetButton(layout.south + 1, true);
  station.Polls(2);
  EXPECT_EQ(station.Wire(), Strings{"AT*REF=#,290718208"});
}

INSTANTIATE_TEST_SUITE_P(
    TwoLayouts, GamepadWindow,
    ::testing::Values(
        Layout{testing::kButtonPad,
               "127.0.7.11",
               1,
               3,
               0,
               {"Joy CH2", "Joy CH1", "Joy CH4", "Joy CH3"},
               {"Joystick BTN1", "Joystick BTN2", "Joystick BTN5", "Joystick BTN6"},
               {"Joystick BTN12", "Joystick BTN13", "Joystick BTN14", "Joystick BTN15"},
               "Filled from \"pad with a button d-pad\": check the lists, then save."},
        Layout{testing::kHatPad,
               "127.0.7.12",
               1,
               4,
               1,
               {"Joy CH2", "Joy CH1", "Joy CH5", "Joy CH4"},
               {"Joystick BTN2", "Joystick BTN3", "Joystick BTN7", "Joystick BTN8"},
               {"UP ARR", "UP ARR", "UP ARR", "UP ARR"},
               "Filled from \"pad with a hat\": check the lists, then save.\n"
               "Left as they were (on a hat, which is not read as buttons): FLIP FRW, FLIP BCK, FLIP LEFT, "
               "FLIP RIGHT"}),
    [](const ::testing::TestParamInfo<Layout>& info) { return info.index == 0 ? "ButtonDpad" : "HatDpad"; });

TEST(GamepadWindowButton, IsGreyedForAJoystickSdlDoesNotKnowAndWhenThePadIsGone) {
  {
    Station plain(testing::kPlainStick, "127.0.7.13");
    plain.Polls(TKVLJoystick::kPollsPerPresence);
    ASSERT_TRUE(plain.input.device.Present());
    EXPECT_FALSE(plain.Find<QPushButton>("GamepadBtn")->isEnabled());
  }
  Station station(testing::kButtonPad, "127.0.7.13");
  EXPECT_TRUE(station.Find<QPushButton>("GamepadBtn")->isEnabled());
  station.stick.Unplug();
  station.Polls(TKVLJoystick::kPollsPerPresence);
  EXPECT_FALSE(station.Find<QPushButton>("GamepadBtn")->isEnabled());
  // Found at the next presence check, shown at the one after.
  station.stick.PlugIn();
  station.Polls(2 * TKVLJoystick::kPollsPerPresence);
  EXPECT_TRUE(station.Find<QPushButton>("GamepadBtn")->isEnabled());
}

}  // namespace
}  // namespace ornix
