#pragma once
// The drone's configuration dump: text lines "section:key = value", received over TCP in chunks
// with nothing that marks the end of a dump.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/number_format.h"
#include "config/config_table.h"

namespace ornix {

// A line whose value did not convert: the parse stopped there.
struct ConfigParseError {
  size_t line = 0;  // index in ConfigDump::lines, 0-based
  std::string key;
  std::string value;
};

// The message shown to the pilot for a value that did not convert.
std::string DescribeConfigError(const ConfigParseError& error);

struct ConfigDump {
  std::vector<std::string> lines;  // as received (a carriage return before the line feed stays)
  std::optional<ConfigParseError> error;
};

// Reads every complete line (one ending in a line feed) of `text` into `lines`, in order, and
// stores the value of each line that carries a recognised key (":" + key + " ", so `outdoor` does
// not match `outdoor_euler_angle_max`) into `table`. A text that starts with a line feed has no
// lines; blank lines between lines are skipped. A value that does not convert ends the parse at
// its line, which is the last one listed; the lines before it keep what they stored.
ConfigDump ParseConfigDump(std::string_view text, ConfigTable& table, const NumberFormat& numberFormat);

// The dump text as it accumulates chunk by chunk. Once it passes 3000 characters it is taken to
// hold the usable part of a dump and every further chunk re-parses it from the start, so the pass
// after the last chunk sees the whole dump.
class ConfigTextAccumulator {
 public:
  static constexpr size_t kUsableLength = 3000;

  // Before every request for a fresh dump.
  void Clear() { text_.clear(); }
  void Append(std::string_view chunk) { text_.append(chunk); }
  const std::string& Text() const { return text_; }
  bool ReadyToParse() const { return text_.size() > kUsableLength; }

 private:
  std::string text_;
};

}  // namespace ornix
