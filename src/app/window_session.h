#pragma once
// The drone session of the main window: built on the window, which shows what it receives, and
// run beside it: woken by its timer, asked for a fresh configuration dump by the settings windows,
// stopped when the window closes. The program and the window tests wire the two alike through it.

#include <cstdint>
#include <functional>

#include "base/service_timer.h"
#include "link/drone_session.h"

namespace ornix {

struct TypesAndVars;
class TMainForm;

class WindowSession {
 public:
  // Starts the session on the program-wide state: its first tick runs now, the next ones from the
  // event loop. `wifiQuality` is the latest measurement, 0..100; `flightLog` logs the flight.
  WindowSession(TMainForm& window, TypesAndVars& vars, LinkSockets& sockets,
                std::function<uint32_t()> wifiQuality, FlightLog& flightLog);

  ServiceTimer& CmdTimer() { return PeriodicCmdTimer; }

 private:
  DroneSession session_;
  ServiceTimer PeriodicCmdTimer;  // declared after the session it wakes, so it stops first
};

}  // namespace ornix
