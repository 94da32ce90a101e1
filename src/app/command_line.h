#pragma once
// The command line of ornix-flight.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/battery_warning.h"

namespace ornix {

struct CommandLineOptions {
  std::string droneHost = "192.168.1.1";
  bool simulate = false;
  std::string replayFile;   // a flight log the built-in simulator plays back; implies simulate
  std::string settingsDir;  // empty: the default settings folder
  std::string logFile;      // empty: no log until the Debug window starts one
  uint8_t logChannels = 31;
  uint32_t batteryWarningPercent = kBatteryWarningDefaultPercent;
  bool record = false;  // record the video from its start
  bool help = false;
  bool version = false;
};

struct CommandLineResult {
  std::optional<CommandLineOptions> options;
  std::string error;  // one line for stderr when options is empty
};

CommandLineResult ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText();

}  // namespace ornix
