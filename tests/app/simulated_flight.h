#pragma once
// The fixture of the main window tests against the simulator: a simulator on an address of the
// test's own (so the tests run in parallel), the program's parts on the system clock and real
// sockets, and the video channel's log in a temporary folder.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThreadPool>
#include <memory>
#include <string>

#include "app/main_form.h"
#include "app/qt_window_dispatcher.h"
#include "app/types_and_vars.h"
#include "link/posix_link_sockets.h"
#include "link/wifi_quality.h"
#include "sim/simulator.h"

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
    form = std::make_unique<TMainForm>(vars, sockets, std::make_unique<ProcWirelessReader>("/nonexistent"));
    form->show();
  }
  void TearDown() override {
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
  std::unique_ptr<TMainForm> form;

 private:
  static DroneEndpoints DroneAt(const std::string& host) {
    DroneEndpoints endpoints;
    endpoints.host = host;
    return endpoints;
  }
};

}  // namespace ornix::testing
