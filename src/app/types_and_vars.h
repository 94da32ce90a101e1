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
        log(clock, format),
        endpoints(std::move(endpoints)),
        settingsFolder(std::move(settingsFolder)),
        link(log),
        navdata(link.lastNavdataTick, log, format) {}

  const Clock& clock;
  const NumberFormat format;
  DebugLog log;
  const DroneEndpoints endpoints;
  const std::string settingsFolder;

  LinkState link;                 // sockets, command channel, configuration text and request flags
  NavdataDecoder navdata;         // the drone state, from telemetry
  ConfigTable config;             // the drone's configuration as last read
  bool controlEnabled = false;    // the START / Stop Control switch
  uint32_t controlStartTick = 0;  // when control was last switched on
  uint32_t batteryWarningPercent = kBatteryWarningDefaultPercent;
  std::string flightLogFolder;  // where each flight's log goes; empty for none
};

}  // namespace ornix
