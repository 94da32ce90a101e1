// The whole chain on real time: a virtual joystick, the program's pilot input and link, and the
// simulator, which climbs when the stick asks for it.
#include <gtest/gtest.h>

#include <QTest>

#include "app/main_form.h"
#include "app/program_flight_status.h"
#include "app/qt_window_dispatcher.h"
#include "app/types_and_vars.h"
#include "base/service_timer.h"
#include "input/desktop_screen_saver.h"
#include "input/joy_form.h"
#include "input/sdl_joystick.h"
#include "link/posix_link_sockets.h"
#include "sim/navdata_builder.h"
#include "sim/simulator.h"
#include "support/main_window.h"
#include "support/scripted_joystick.h"
#include "support/virtual_joystick.h"

namespace ornix {
namespace {

constexpr const char* kSimulator = "127.0.6.40";

DroneEndpoints SimulatorEndpoints() {
  DroneEndpoints endpoints;
  endpoints.host = kSimulator;
  return endpoints;
}

// What the drone says it does: the upper half of the demo option's first word.
sim::ControlState ControlStateOf(const NavDemo& demo) {
  return static_cast<sim::ControlState>(demo.bytes[2] | demo.bytes[3] << 8);
}

sim::SimOptions SimulatorOptions() {
  sim::SimOptions options;
  options.address = kSimulator;
  return options;
}

TEST(SimulatedStick, FlyingTheSimulatorWithTheStickRaisesItsAltitude) {
  sim::Simulator simulator(SimulatorOptions());
  std::string error;
  ASSERT_TRUE(simulator.Start(&error)) << error;
  testing::VirtualJoystick stick;
  ASSERT_TRUE(stick.Attached());

  SystemClock clock;
  TypesAndVars vars(clock, NumberFormat{}, SimulatorEndpoints(), "/tmp");
  SdlJoystick joystick;
  testing::CountingScreenSaver screenSaver;
  ProgramFlightStatus status(vars);
  PilotInput input(clock, joystick, vars.link.channel, vars.log, vars.format, status, screenSaver);
  PosixLinkSockets sockets(vars.endpoints, WindowThreadDispatcher());
  testing::MainWindow window(vars, sockets);
  TMainForm& form = window.form;
  TJoyForm joyForm(input, "/nonexistent/joydefault.par", vars.format, &form);
  form.AttachPilotInput(input, &joyForm);
  ServiceTimer timer(input);
  input.device.settings.OrnAxis[0] = 2;   // gaz from CH3
  input.device.settings.BtnKeys[0] = -1;  // take-off and landing on button 1

  const auto altitude = [&] { return vars.navdata.State().demo.Altitude(); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return vars.navdata.State().navState != 0; }, 10000)) << "no telemetry";
  form.BFlightEnableClick();
  stick.SetButton(1, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return vars.navdata.State().Flying(); }, 5000)) << "did not take off";
  stick.SetButton(1, false);
  // Take-off ends at its own height; with the stick at rest the drone then hovers there, neither
  // climbing nor drifting.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return ControlStateOf(vars.navdata.State().demo) == sim::ControlState::Hovering; }, 10000))
      << "a stick at rest holds the height";
  const int32_t hover = altitude();
  ASSERT_GT(hover, 0);

  stick.SetAxis(2, 32767);  // full climb
  EXPECT_TRUE(QTest::qWaitFor([&] { return altitude() > hover + 300; }, 5000))
      << "hover " << hover << ", now " << altitude();
  simulator.Stop();
}

}  // namespace
}  // namespace ornix
