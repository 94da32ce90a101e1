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

// The message shown to the pilot for a value that did not convert. The value's bytes that are not
// printable text (NULs, control characters, non-ASCII bytes) are shown as \xHH, and a value too
// long to read in a message is cut.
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
// after the last chunk sees the whole dump. The text is bounded: a drone that sends without end
// (or garbage without line feeds) must not make it, its log and its parses grow without end.
class ConfigTextAccumulator {
 public:
  static constexpr size_t kUsableLength = 3000;
  // Far above any real dump (a few kilobytes). A chunk that would take the text past it is
  // dropped, and so is every chunk after it until the next request empties the text.
  static constexpr size_t kMaxLength = 256 * 1024;
  // Up to this length the whole text is logged with each chunk, as it always was for real dumps;
  // past it only the chunk, so a long dump does not write its text over and over.
  static constexpr size_t kLoggedWholeLength = 16 * 1024;

  enum class Appended {
    Yes,
    FirstDropped,  // the text is full from this chunk on: worth one log line
    Dropped,       // the text was already full
  };

  // Before every request for a fresh dump.
  void Clear() {
    text_.clear();
    full_ = false;
  }
  Appended Append(std::string_view chunk);
  const std::string& Text() const { return text_; }
  bool ReadyToParse() const { return text_.size() > kUsableLength; }
  // What to log for the chunk just appended: the whole text while it is short, the chunk after.
  std::string_view LogText(std::string_view chunk) const {
    return text_.size() <= kLoggedWholeLength ? std::string_view(text_) : chunk;
  }

 private:
  std::string text_;
  bool full_ = false;
};

}  // namespace ornix
