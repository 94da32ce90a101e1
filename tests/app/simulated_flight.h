#pragma once
// The fixture of the main window tests against the simulator: a simulator on an address of the
// test's own (so the tests run in parallel), the program's parts (the video graph, the flight log
// in `vars.flightLogFolder`) on the system clock and real sockets, and the video channel's log in a
// temporary folder.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThreadPool>
#include <memory>
#include <string>

#include "app/main_form.h"
#include "app/qt_window_dispatcher.h"
#include "app/types_and_vars.h"
#include "app/window_session.h"
#include "link/flight_log_file.h"
#include "link/posix_link_sockets.h"
#include "sim/simulator.h"
#include "video/video_graph.h"
#include "video/video_window.h"

namespace ornix::testing {

class SimulatedFlightTest : public ::testing::Test {
 protected:
  explicit SimulatedFlightTest(const char* drone) : drone_(drone) {}

  // Starts the simulator with `options` on the test's address and opens the main window on it;
  // call it through ASSERT_NO_FATAL_FAILURE.
  void Fly(sim::SimOptions options) {
    ASSERT_TRUE(folder.isValid());
    options.address = drone_;
    simulator = std::make_unique<sim::Simulator>(std::move(options));
    std::string error;
    ASSERT_TRUE(simulator->Start(&error)) << error;
    ASSERT_TRUE(vars.log.Restart(log, kLogTcp5555Video));
    flightLog = std::make_unique<FlightLogFile>(clock, vars.flightLogFolder);
    auto* picture = new TVideoWindow;
    form = std::make_unique<TMainForm>(
        TMainForm::Parts{.vars = vars,
                         .picture = picture,
                         .video = std::make_unique<VideoGraph>(*picture, vars.log),
                         .flightLog = *flightLog});
    session = std::make_unique<WindowSession>(
        *form, vars, sockets, [] { return 0u; }, *flightLog);
    form->show();
  }
  void TearDown() override {
    session.reset();
    form.reset();
    QThreadPool::globalInstance()->waitForDone();  // files closed off the window thread
    if (simulator) simulator->Stop();
  }

  const std::string drone_;
  QTemporaryDir folder;
  const std::string log = folder.filePath("video.log").toStdString();
  std::unique_ptr<sim::Simulator> simulator;
  SystemClock clock;
  TypesAndVars vars{clock, NumberFormat{}, DroneAt(drone_), folder.path().toStdString()};
  PosixLinkSockets sockets{vars.endpoints, WindowThreadDispatcher()};
  std::unique_ptr<FlightLogFile> flightLog;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<WindowSession> session;

 private:
  static DroneEndpoints DroneAt(const std::string& host) {
    DroneEndpoints endpoints;
    endpoints.host = host;
    return endpoints;
  }
};

}  // namespace ornix::testing
