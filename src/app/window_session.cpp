/*
 * Builds the drone session from the shared program state and the window, starts it, then ties the
 * window's dump request and its closing to the session, with the timer that wakes it as the
 * connections' context.
 */
#include "app/window_session.h"

#include "app/main_form.h"
#include "app/types_and_vars.h"

namespace ornix {
namespace {

// Runs in the initialiser list so the session is started before the timer is built; the timer's
// constructor then runs the first tick at once.
TickService& Started(DroneSession& session) {
  session.Start();
  return session.Ticks();
}

}  // namespace

WindowSession::WindowSession(TMainForm& window, TypesAndVars& vars, LinkSockets& sockets,
                             std::function<uint32_t()> wifiQuality, FlightLog& flightLog)
    : session_({.link = vars.link,
                .navdata = vars.navdata,
                .config = vars.config,
                .format = vars.format,
                .log = vars.log,
                .clock = vars.clock,
                .sockets = sockets,
                .wifiQuality = std::move(wifiQuality),
                .batteryWarningPercent = vars.batteryWarningPercent,
                .flightLog = &flightLog},
               window),
      PeriodicCmdTimer(Started(session_)) {
  // The timer is the connections' context: they end with it, before the session goes.
  QObject::connect(&window, &TMainForm::ConfigDumpWanted, &PeriodicCmdTimer,
                   [this] { session_.RequestConfigDump(); });
  // The timer stops first, so no tick reaches a session that is being stopped.
  QObject::connect(&window, &TMainForm::Closing, &PeriodicCmdTimer, [this] {
    PeriodicCmdTimer.Stop();
    session_.Stop();
  });
}

}  // namespace ornix
