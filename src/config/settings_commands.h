#pragma once
// How the settings windows write a setting to the drone: an "AT*CONFIG" through the configuration
// send, acknowledged with "AT*CTRL=#,5,0".

#include <cstdint>
#include <string>
#include <string_view>

#include "base/number_format.h"
#include "config/command_script.h"

namespace ornix {

// The wait after a setting's pair of commands, so the drone takes them one at a time.
inline constexpr uint32_t kSettingGapMs = 20;
inline constexpr std::string_view kConfigAck = "AT*CTRL=#,5,0";

// AT*CONFIG=#,"<key>","<value>"
std::string ConfigCommand(std::string_view key, std::string_view value);
// The command for `key`, then the acknowledgement, then `gapAfterMs`.
void AddSetting(CommandScript& script, std::string_view key, std::string_view value, uint32_t gapAfterMs);

// Values as the drone reads them: "TRUE"/"FALSE"; fixed-point with two decimals and ".".
std::string SettingFlag(bool value);
std::string SettingNumber(float value, const NumberFormat& format);

}  // namespace ornix
