// A virtual SDL joystick, through the device and the command channel, to a listener on the
// command port.
#include "input/sdl_joystick.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "link/at_channel.h"
#include "link/drone_endpoints.h"
#include "link/udp_send_socket.h"
#include "pilot_fixture.h"
#include "support/at_lines.h"
#include "support/loopback.h"
#include "support/virtual_joystick.h"
#include "test_gamepads.h"

namespace ornix {
namespace {

using Strings = std::vector<std::string>;

using testing::Unnumbered;

// Here the real SdlJoystick reads a virtual SDL device, and the AtChannel sends over UDP to a
// listener. The listener receives the datagrams that the checks compare.
class SdlJoystickWire : public ::testing::Test {
 protected:
  SdlJoystickWire() { input.Service(); }

  // Each test listens on its own address, so the tests run in parallel.
  void ListenAt(const std::string& drone) {
    listener = std::make_unique<testing::UdpListener>(drone, DroneEndpoints::kCommandPort);
    // The send socket and the listener share one loopback address and the command port, so only
    // this test's datagrams arrive.
    channel.CmdSocket = std::make_unique<TMyUDPSendSocket>(drone, DroneEndpoints::kCommandPort);
  }

  // Unlike the fixture's one-millisecond Pass, each step jumps a whole poll period before
  // servicing.
  void Polls(int count) {
    for (int i = 0; i < count; ++i) {
      clock.Advance(TKVLJoystick::kPollMs);
      input.Service();
    }
  }
  // Every datagram that arrived, until the wire has been quiet for a while.
  Strings Wire() {
    Strings lines;
    // Reads until a 100 ms wait brings nothing. Each datagram goes through Unnumbered before it is
    // compared with the '#' lines.
    while (const auto datagram = listener->Receive(std::chrono::milliseconds(100)))
      lines.push_back(Unnumbered(*datagram));
    return lines;
  }

  testing::FakeClock clock{5000};
  std::unique_ptr<testing::UdpListener> listener;
  testing::VirtualJoystick stick;  // attached before the program looks for one
  // Declared after stick, so the virtual device already exists when this member is constructed.
  SdlJoystick joystick;
  DebugLog log{clock, NumberFormat{}};
  AtChannel channel{log};
  testing::FakeFlightStatus status;
  testing::CountingScreenSaver screenSaver;
  PilotInput input{clock, joystick, channel, log, NumberFormat{}, status, screenSaver};
};

TEST_F(SdlJoystickWire, AxesWithInversionAndDeadZoneReachTheWire) {
  ListenAt("127.0.7.1");
  ASSERT_TRUE(stick.Attached()) << SDL_GetError();
  input.device.settings.OrnAxis = {6, 6, 1, 0};  // pitch from CH2, roll from CH1
  input.device.settings.AxisSign = {1, 1, -1, 1};
  stick.SetAxis(1, 32767);  // full forward on the channel, inverted: pitch -1
  // 1500 out of 32767 is about 0.05. That falls inside the dead zone, so roll stays 0 and only
  // pitch is sent.
  stick.SetAxis(0, 1500);   // 0.05: inside the 10 % dead zone
  Polls(3);
  // Three polls of an unchanged stick send a single datagram.
  EXPECT_EQ(Wire(), Strings{"AT*PCMD_MAG=#,1,0,1065353216,0,0,0,0"});
  stick.SetAxis(0, -32768);
  Polls(3);
  EXPECT_EQ(Wire(), Strings{"AT*PCMD_MAG=#,1,-1082130432,1065353216,0,0,0,0"});
  EXPECT_TRUE(input.device.Present());
}

TEST_F(SdlJoystickWire, CalibratedNarrowStickReachesFullDeflection) {
  ListenAt("127.0.7.2");
  input.device.settings.OrnAxis = {0, 6, 6, 6};
  // Calibration records the extremes the stick reaches over the next polls. Here that is only
  // about half the SDL range each way.
  input.device.StartCalibration();
  for (int16_t value : {int16_t(-16384), int16_t(16383), int16_t(0)}) {
    stick.SetAxis(0, value);
    Polls(1);
  }
  // The centre is taken from the stick's current position, which is 0.
  input.device.RequestCenter();
  Polls(1);
  // Drains whatever the calibration polls sent, so the next check sees only the deflection.
  Wire();
  stick.SetAxis(0, 16383);
  Polls(1);
  // 16383 is the calibrated maximum, so it must come out as full deflection instead of about half.
  EXPECT_EQ(Wire(), Strings{"AT*PCMD_MAG=#,0,0,0,1065353216,0,0,0"});
}

TEST_F(SdlJoystickWire, ButtonsFireTheirActionsAndTheHatIsThePointOfView) {
  ListenAt("127.0.7.3");
  input.device.settings.BtnKeys[kEmergency] = -3;
  stick.SetButton(3, true);
  stick.SetHat(SDL_HAT_RIGHT);
  Polls(5);
  EXPECT_EQ(Wire(), (Strings{"AT*REF=#,290717696", "AT*REF=#,290717952"}));
  // SDL button 3 appears as bit 2 of dwButtons, and dwButtonNumber counts the one button down. The
  // hat pushed right reads as a POV of 9000.
  EXPECT_EQ(input.device.JoyInfo().dwButtons, 1u << 2);
  EXPECT_EQ(input.device.JoyInfo().dwButtonNumber, 1u);
  EXPECT_EQ(input.device.JoyInfo().dwPOV, 9000u);
}

TEST_F(SdlJoystickWire, AButtonTappedBetweenTwoReadsFiresOncePerTap) {
  ListenAt("127.0.7.40");
  input.device.settings.BtnKeys[kEmergency] = -3;
  // The button goes down and up between two reads, yet the press is seen and fires once.
  stick.Tap(3);
  Polls(1);
  EXPECT_EQ(Wire(), (Strings{"AT*REF=#,290717696", "AT*REF=#,290717952"}));
  Polls(1);
  EXPECT_EQ(input.device.JoyInfo().dwButtons, 0u) << "the release shows at the next read";
  stick.Tap(3);
  Polls(1);
  // Two more taps, each in its own read, give two more pairs: four lines.
  stick.Tap(3);
  Polls(2);
  EXPECT_EQ(Wire().size(), 4u);
}

TEST_F(SdlJoystickWire, UnplugWhileDeflectedSendsTheZeroVectorOnceAndPlugInIsFoundAgain) {
  ListenAt("127.0.7.4");
  input.device.settings.OrnAxis = {0, 6, 6, 6};
  // A value that differs from the default, so the test can see that unplugging and plugging in
  // leave the settings alone.
  input.device.settings.AxisMax[0] = 60000;  // a calibration of the pilot's
  stick.SetAxis(0, 32767);
  Polls(2);
  EXPECT_EQ(Wire().size(), 1u);
  stick.Unplug();
  Polls(60);
  // Sixty polls after the unplug, exactly one zero vector has gone out even though the stick was
  // deflected.
  EXPECT_EQ(Wire(), Strings{"AT*PCMD_MAG=#,0,0,0,0,0,0,0"});
  EXPECT_FALSE(input.device.Present());

  stick.PlugIn();
  stick.SetAxis(0, 32767);
  // Sixty polls is 1.8 s at 30 ms each, enough to reach the next presence check. The stick then
  // sends its deflection once more.
  Polls(60);  // found again at the next presence check, within about 1.5 s
  EXPECT_TRUE(input.device.Present());
  EXPECT_EQ(input.device.settings.AxisMax[0], 60000);
  EXPECT_EQ(Wire().size(), 1u);
}

// These helpers build the raw axis, button or hat element that a mapping names.
RawElement Axis(int n) { return {RawElement::Kind::Axis, n}; }
RawElement Button(int n) { return {RawElement::Kind::Button, n}; }
RawElement Hat(int n) { return {RawElement::Kind::Hat, n}; }

TEST(SdlGamepad, ReportsWhereEachPadHasItsSticksAndButtons) {
  struct Case {
    const testing::VirtualPad& pad;
    GamepadMapping expected;
  };
  // The hat pad routes all four d-pad directions to hat 0 and takes its right stick from axes 3
  // and 4. The button pad uses buttons 11 to 14 for those directions.
  const Case cases[] = {
      {testing::kButtonPad,
       {testing::kButtonPad.name,
        {Axis(0), Axis(1), Axis(2), Axis(3)},
        {Button(0), Button(1), Button(2), Button(3), Button(4), Button(5), Button(11), Button(12), Button(13),
         Button(14)}}},
      {testing::kHatPad,
       {testing::kHatPad.name,
        {Axis(0), Axis(1), Axis(3), Axis(4)},
        {Button(1), Button(2), Button(0), Button(3), Button(6), Button(7), Hat(0), Hat(0), Hat(0), Hat(0)}}},
  };
  for (const Case& c : cases) {
    testing::VirtualJoystick stick(c.pad);
    SdlJoystick joystick;
    ASSERT_TRUE(joystick.Detect()) << SDL_GetError();
    EXPECT_EQ(joystick.Gamepad(), c.expected) << c.pad.name;
  }
}

TEST(SdlGamepad, AJoystickSdlDoesNotKnowBecomesAGamepadThroughThePilotsMappingsFile) {
  testing::VirtualJoystick stick(testing::kPlainStick);
  SdlJoystick joystick;
  ASSERT_TRUE(joystick.Detect()) << SDL_GetError();
  // SDL has no mapping for this stick, so Gamepad gives nothing.
  EXPECT_EQ(joystick.Gamepad(), std::nullopt);

  const std::string file = ::testing::TempDir() + "/gamecontrollerdb_" + std::to_string(::getpid()) + ".txt";
  // A mappings file that does not exist is not treated as an error.
  EXPECT_EQ(joystick.AddGamepadMappings(file), std::nullopt) << "no file is no error";
  // The file holds a comment line and one line keyed by the stick's GUID. After it is added, the
  // mapping stays even once the file is deleted.
  std::ofstream(file) << "# the pilot's own\n"
                      << stick.Guid()
                      << ",plain stick,a:b5,leftx:a0,lefty:a1,rightx:a2,righty:a3,platform:Linux,\n";
  EXPECT_EQ(joystick.AddGamepadMappings(file), std::nullopt);
  std::filesystem::remove(file);
  const std::optional<GamepadMapping> pad = joystick.Gamepad();
  ASSERT_TRUE(pad);
  EXPECT_EQ((*pad)[GamepadButton::South], Button(5));
  // A button the mapping leaves out comes back as a default RawElement.
  EXPECT_EQ((*pad)[GamepadButton::DpadUp], RawElement{}) << "not in the mapping";
}

}  // namespace
}  // namespace ornix
