#pragma once
// The main window and its session wired as the program wires them, on a test's program-wide state
// and sockets, with a fake video and a fake flight log the test looks into. The session starts at
// once: its first tick runs before the constructor returns.

#include "app/main_form.h"
#include "app/window_session.h"
#include "support/fake_flight_log.h"
#include "support/fake_video.h"

namespace ornix::testing {

class MainWindow {
 public:
  MainWindow(TypesAndVars& vars, LinkSockets& sockets);

  FakeFlightLog flightLog;
  FakeVideo* video = nullptr;  // the window's
  TMainForm form;
  WindowSession session;

 private:
  TMainForm::Parts Parts(TypesAndVars& vars);
};

}  // namespace ornix::testing
