#pragma once
// The program, built in one place. `RunApp` does the start-up that comes before any window (the
// settings folder, the program-wide state, the log file, the video decoders' check, the simulator)
// and runs an `App`: every part of the running program, built in the order start-up needs and
// wired together. The windows get what they use through the interfaces of their parts.

#include <memory>

#include "app/main_form.h"
#include "app/program_flight_status.h"
#include "app/window_session.h"
#include "base/service_timer.h"
#include "input/desktop_screen_saver.h"
#include "input/joy_form.h"
#include "input/pilot_input.h"
#include "input/sdl_joystick.h"
#include "link/flight_log_file.h"
#include "link/posix_link_sockets.h"
#include "link/wifi_quality.h"

namespace ornix {

struct CommandLineOptions;
struct TypesAndVars;

// Runs the program with `options` until its main window closes; returns the exit status.
int RunApp(int argc, char** argv, const CommandLineOptions& options);

// Parts are declared so that each outlives what holds on to it.
class App {
 public:
  // Builds the program on `vars`; a simulator flown runs already. With `record`, the recording
  // starts with the video.
  App(TypesAndVars& vars, bool record);

  void Show() { window_.show(); }

 private:
  // Pilot input: the first joystick, the keyboard and the pad, run by one timer. It outlives the
  // main window, whose pad and key hook hold on to it.
  SdlJoystick joystick_;
  DesktopScreenSaver screenSaver_;
  ProgramFlightStatus flightStatus_;
  PilotInput input_;

  PosixLinkSockets sockets_;
  TMyWIFICheck wifiCheck_;
  FlightLogFile flightLog_;
  TMainForm window_;  // with the video and its picture
  WindowSession session_;
  TJoyForm joyForm_;
  std::unique_ptr<ServiceTimer> inputTimer_;
};

}  // namespace ornix
