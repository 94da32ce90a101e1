#pragma once
// Faults the simulator injects on request (--fault NAME[=VALUE], repeatable), so the ground station's
// recovery paths can be exercised: telemetry silence, drone reboots, lost, garbled or empty
// telemetry, a drone that never leaves bootstrap, a missing, short, binary or endless
// configuration dump, reset connections, video frames split, merged or with random payloads.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace ornix::sim {

struct FaultPlan {
  struct Window {
    uint64_t startMs = 0;
    uint64_t lengthMs = std::numeric_limits<uint64_t>::max();  // until the end unless told
  };

  std::vector<Window> silences;        // telemetry stops
  std::vector<Window> randomPayloads;  // video frames keep their headers, their payloads are random
  std::vector<uint64_t> restartsAt;    // the drone reboots
  std::vector<uint64_t> tcpResetsAt;
  double dropNavdataPercent = 0;
  double garbageNavdataPercent = 0;
  double emptyNavdataPercent = 0;
  bool noDemo = false;
  bool configNever = false;
  bool configShort = false;
  bool configBinary = false;   // a value of raw bytes (NUL, control characters) opens each dump
  bool configEndless = false;  // each dump goes on with valid-looking lines, 100 kB/s, without end
  bool splitFrames = false;
  bool mergeFrames = false;

  // Adds one fault, "name" or "name=value"; false with a message when it is not understood.
  bool Add(std::string_view fault, std::string* error);
  bool TelemetrySilent(uint64_t nowMs) const;
  bool RandomPayloads(uint64_t nowMs) const;
};

// Every fault in order; false with the first error.
bool ParseFaults(const std::vector<std::string>& faults, FaultPlan* plan, std::string* error);

// The names understood, for the help text.
const char* FaultHelp();

}  // namespace ornix::sim
