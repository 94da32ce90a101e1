#include "config/config_dump.h"

namespace ornix {
namespace {

// Blanks and control characters around a value (the drone may end its lines with "\r\n").
std::string_view TrimValue(std::string_view text) {
  const auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view ValueText(std::string_view line) {
  const size_t equals = line.find('=');
  return TrimValue(equals == std::string_view::npos ? line : line.substr(equals + 1));
}

// The first recognised key that the line carries as a whole word: ":" + key + " ".
std::optional<std::string_view> KeyOf(std::string_view line) {
  std::string pattern;
  for (const std::string_view key : ConfigKeys()) {
    pattern.assign(":").append(key).append(" ");
    if (line.find(pattern) != std::string_view::npos) return key;
  }
  return std::nullopt;
}

}  // namespace

std::string DescribeConfigError(const ConfigParseError& error) {
  return "'" + error.value + "' is not a valid value for " + error.key + " (line " +
         std::to_string(error.line + 1) + " of the drone configuration)";
}

ConfigDump ParseConfigDump(std::string_view text, ConfigTable& table, const NumberFormat& numberFormat) {
  ConfigDump dump;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // An unfinished last line waits for the chunk that completes it.
    if (end == std::string_view::npos || end == 0) break;
    const std::string_view line = text.substr(0, end);
    dump.lines.emplace_back(line);
    if (const auto key = KeyOf(line)) {
      const std::string_view value = ValueText(line);
      if (!SetConfigValue(*key, value, table, numberFormat)) {
        dump.error = ConfigParseError{dump.lines.size() - 1, std::string(*key), std::string(value)};
        break;
      }
    }
    text.remove_prefix(end);
    while (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  }
  return dump;
}

}  // namespace ornix
