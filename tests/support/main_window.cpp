/*
 * Builds the main form from parts that hold a FakeVideo and the fake flight log, then a
 * WindowSession on that form, given a function that always returns 0.
 */
#include "support/main_window.h"

#include "video/video_window.h"

namespace ornix::testing {

MainWindow::MainWindow(TypesAndVars& vars, LinkSockets& sockets)
    : form(Parts(vars)),
      session(
          form, vars, sockets, [] { return 0u; }, flightLog) {}

// This runs inside form's initializer. video is declared before form, so its nullptr initializer
// has already run, and the pointer set here is kept.
TMainForm::Parts MainWindow::Parts(TypesAndVars& vars) {
  auto fake = std::make_unique<FakeVideo>();
  video = fake.get();
  return {.vars = vars, .picture = new TVideoWindow, .video = std::move(fake), .flightLog = flightLog};
}

}  // namespace ornix::testing
