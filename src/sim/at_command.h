#pragma once
// The drone's side of the AT command channel: datagrams split into lines, lines parsed into
// commands, and the numbering rule that decides which numbered lines count.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ornix::sim {

enum class AtCommandKind { Ref, PcmdMag, Ftrim, Config, ConfigIds, Ctrl, ComWdg };

// One well-formed command line. `seq` is absent only for the watchdog, which carries no number.
struct AtCommand {
  AtCommandKind kind = AtCommandKind::ComWdg;
  std::optional<uint32_t> seq;
  std::vector<std::string> args;  // after the number, quotes removed
};

// A line that could be read, or why not.
struct AtParseResult {
  std::optional<AtCommand> command;
  std::string error;
};

// The lines of a datagram: split at carriage returns, surrounding blanks and line feeds trimmed,
// empty lines left out.
std::vector<std::string> SplitCommandLines(std::string_view datagram);

// Parses "AT*NAME=seq,arg,...", checking the argument count and form of each command it knows.
AtParseResult ParseAtLine(std::string_view line);

// The numbering rule: a number is taken when it is above the last one taken, or when it is 1,
// which restarts the count (a ground station that re-created its socket starts again at 1).
class SequenceGate {
 public:
  bool Accept(uint32_t seq);
  uint32_t last() const { return last_; }
  void Reset() { last_ = 0; }

 private:
  uint32_t last_ = 0;
};

// The arguments of AT*PCMD_MAG, floats decoded from their bit patterns.
struct ProgressiveCommand {
  int32_t flag = 0;
  float roll = 0, pitch = 0, gaz = 0, yaw = 0;
};

// Signed decimal integer text, whole text only.
std::optional<int64_t> ParseInteger(std::string_view text);
std::optional<ProgressiveCommand> DecodeProgressive(const AtCommand& command);

}  // namespace ornix::sim
