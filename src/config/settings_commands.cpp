/*
 * Builds each setting's AT*CONFIG command and adds it to a script with its acknowledgement and
 * wait, and gives flag and number values their text.
 */
#include "config/settings_commands.h"

namespace ornix {

std::string ConfigCommand(std::string_view key, std::string_view value) {
  std::string command = "AT*CONFIG=#,\"";
  // Example: key "control:outdoor" and value "TRUE" give AT*CONFIG=#,"control:outdoor","TRUE".
  command.append(key).append("\",\"").append(value).append("\"");
  return command;
}

void AddSetting(CommandScript& script, std::string_view key, std::string_view value, uint32_t gapAfterMs) {
  script.AddCommand(ConfigCommand(key, value));
  // The wait is attached to the acknowledgement, so it follows the whole pair.
  script.AddCommand(std::string(kConfigAck), gapAfterMs);
}

std::string SettingFlag(bool value) { return value ? "TRUE" : "FALSE"; }

std::string SettingNumber(float value, const NumberFormat& format) {
  return FormatFloatText(value, FloatFormat::Fixed, 5, 2, format);
}

}  // namespace ornix
