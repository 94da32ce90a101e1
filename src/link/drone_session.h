#pragma once
// One drone session as the main window runs it: the supervisor's ticks, telemetry into the drone
// state and the indicators, and the configuration channel (accumulate, parse, report, load).
// Plain C++ on the window thread; the window is reached through `SessionWindow`.

#include <cstdint>
#include <functional>
#include <string>

#include "base/clock.h"
#include "base/debug_log.h"
#include "base/number_format.h"
#include "config/config_dump.h"
#include "config/config_table.h"
#include "link/flight_log.h"
#include "link/link_sockets.h"
#include "link/link_supervisor.h"
#include "link/navdata.h"

namespace ornix {

// What the session needs of the main window beyond the supervisor's needs.
class SessionWindow : public LinkWindow {
 public:
  // A decoded datagram: the indicator labels and, while it is shown, the flight-data panel.
  virtual void ShowIndicators(const NavIndicators& shown) = 0;
  // A configuration value that does not convert; called at most once per dump.
  virtual void ShowConfigError(const std::string& message) = 0;
  // The load step of a parsed dump, in this order: the settings windows are filled from the
  // table and the dump's lines, the video is started when the codec changed, the menu items that
  // need a configuration are enabled.
  virtual void LoadSettingsWindows(const ConfigDump& dump) = 0;
  virtual void StartVideo() = 0;
  virtual void EnableConfigMenus() = 0;
};

class DroneSession {
 public:
  struct Parts {
    LinkState& link;
    NavdataDecoder& navdata;
    ConfigTable& config;
    NumberFormat format;
    DebugLog& log;
    const Clock& clock;
    LinkSockets& sockets;
    std::function<uint32_t()> wifiQuality;  // 0..100, the latest measurement
    uint32_t batteryWarningPercent = kBatteryWarningDefaultPercent;
    FlightLog* flightLog = nullptr;  // telemetry and commands of the flight; none in tests
  };

  DroneSession(Parts parts, SessionWindow& window);
  // Frees the sockets; their threads end by themselves.
  ~DroneSession();
  DroneSession(const DroneSession&) = delete;
  DroneSession& operator=(const DroneSession&) = delete;

  // The state of a new main window: sockets to be made on the first tick, no request, no video;
  // the supervisor's ticks begin.
  void Start();
  // What wakes the session: the supervisor's ticks and the gaps of its command scripts.
  TickService& Ticks() { return supervisor_; }
  // Asks the drone for a fresh dump, which accumulates from an empty text (settings windows'
  // refresh and OK).
  void RequestConfigDump();
  // Stops the ticks and frees the sockets (program end).
  void Stop() { supervisor_.Stop(); }

  // Receiver events, on the window thread.
  void OnTelemetryEvent(SocketEvent code);
  void OnConfigEvent(SocketEvent code);

 private:
  void ApplyConfigDump(const std::string& text);

  Parts parts_;
  SessionWindow& window_;
  LinkSupervisor supervisor_;
  BatteryWarning batteryWarning_;
  bool configErrorReported_ = false;  // one report per dump, however many chunks re-parse it
};

}  // namespace ornix
