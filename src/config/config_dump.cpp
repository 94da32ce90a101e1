#include "config/config_dump.h"

#include <cstdio>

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

// A value as the pilot can read it: printable ASCII as is, any other byte as \xHH (a NUL would
// cut the message short, control characters would garble it), and at most kShownValueBytes of it.
std::string ShownValue(std::string_view value) {
  constexpr size_t kShownValueBytes = 80;
  std::string shown;
  for (const char c : value.substr(0, kShownValueBytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      shown += c;
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    shown += escaped;
  }
  if (value.size() > kShownValueBytes) shown += "...";
  return shown;
}

}  // namespace

std::string DescribeConfigError(const ConfigParseError& error) {
  return "'" + ShownValue(error.value) + "' is not a valid value for " + error.key + " (line " +
         std::to_string(error.line + 1) + " of the drone configuration)";
}

ConfigTextAccumulator::Appended ConfigTextAccumulator::Append(std::string_view chunk) {
  if (full_) return Appended::Dropped;
  if (text_.size() + chunk.size() > kMaxLength) {
    full_ = true;
    return Appended::FirstDropped;
  }
  text_.append(chunk);
  return Appended::Yes;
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
