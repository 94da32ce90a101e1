#pragma once
// Program-wide state: one object owned by the window thread and passed by reference.

#include <cstdint>
#include <string>

#include "base/clock.h"
#include "base/debug_log.h"
#include "base/number_format.h"
#include "config/config_table.h"
#include "link/drone_endpoints.h"
#include "link/link_supervisor.h"
#include "link/navdata.h"

namespace ornix {

struct TypesAndVars {
  TypesAndVars(const Clock& clock, NumberFormat format, DroneEndpoints endpoints, std::string settingsFolder)
      : clock(clock),
        format(format),
        Log(clock, format),
        Endpoints(std::move(endpoints)),
        SettingsFolder(std::move(settingsFolder)),
        Link(Log),
        Navdata(Link.LastNavdataTick, Log, format) {}

  const Clock& clock;
  const NumberFormat format;
  DebugLog Log;
  const DroneEndpoints Endpoints;
  const std::string SettingsFolder;

  LinkState Link;                 // sockets, command channel, configuration text and request flags
  NavdataDecoder Navdata;         // the drone state, from telemetry
  ConfigTable Config;             // the drone's configuration as last read
  bool ControlEnabled = false;    // the START / Stop Control switch
  uint32_t ControlStartTick = 0;  // when control was last switched on
  uint32_t BatteryWarningPercent = kBatteryWarningDefaultPercent;
  std::string FlightLogFolder;  // where each flight's log goes; empty for none
};

}  // namespace ornix
