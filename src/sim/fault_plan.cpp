/*
 * Turns fault options, each a bare name or name=value, into a FaultPlan: flags, percentages from 0
 * to 100, silence and random-payload windows, and sorted restart and TCP reset times.
 * TelemetrySilent and RandomPayloads then answer whether a time falls in a window. ParseFaults
 * stops at the first bad option, and those before it stay applied.
 */
#include "sim/fault_plan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace ornix::sim {
namespace {

std::optional<double> ParseNumber(std::string_view text) {
  double value = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  // Only finite values of zero or more pass; from_chars refuses a leading plus sign and accepts
  // inf and nan, which isfinite then refuses.
  if (text.empty() || error != std::errc() || end != last || !std::isfinite(value) || value < 0)
    return std::nullopt;
  return value;
}

// Rounds to the nearest millisecond: 2.5 s gives 2500, 0.0004 s gives 0.
uint64_t SecondsToMs(double seconds) { return static_cast<uint64_t>(std::llround(seconds * 1000.0)); }

}  // namespace

const char* FaultHelp() {
  return "  silence-at=S        telemetry stops S seconds after start\n"
         "  silence-for=S       ... for S seconds (after a silence-at; default: for good)\n"
         "  restart-at=S        the drone reboots: sockets closed, state reset\n"
         "  drop-navdata=P      P percent of telemetry datagrams are lost\n"
         "  garbage-navdata=P   P percent of telemetry datagrams are random bytes\n"
         "  empty-navdata=P     P percent of telemetry datagrams are empty\n"
         "  no-demo             telemetry stays in bootstrap form\n"
         "  config-never        configuration dumps are never written\n"
         "  config-short        configuration dumps stop short of 3000 characters\n"
         "  config-binary       configuration dumps open with a value of raw bytes\n"
         "  config-endless      configuration dumps never end (100 kB/s of more lines)\n"
         "  tcp-reset-at=S      TCP connections are reset S seconds after start\n"
         "  split-frames        video frames are written in random pieces\n"
         "  merge-frames        video frames are joined with the next at random points\n"
         "  random-payloads-at=S  video payloads become random bytes S seconds after start\n"
         "  random-payloads-for=S ... for S seconds (default: for good)\n";
}

bool FaultPlan::Add(std::string_view fault, std::string* error) {
  // The name is what comes before the first '=': drop-navdata=12.5 has the name drop-navdata and
  // the value 12.5.
  const size_t equals = fault.find('=');
  const std::string_view name = fault.substr(0, equals);
  const bool hasValue = equals != std::string_view::npos;
  const std::string_view valueText = hasValue ? fault.substr(equals + 1) : std::string_view();
  const auto fail = [&](const std::string& why) {
    *error = "bad fault \"" + std::string(fault) + "\": " + why;
    return false;
  };

  bool* flag = name == "no-demo"          ? &noDemo
               : name == "config-never"   ? &configNever
               : name == "config-short"   ? &configShort
               : name == "config-binary"  ? &configBinary
               : name == "config-endless" ? &configEndless
               : name == "split-frames"   ? &splitFrames
               : name == "merge-frames"   ? &mergeFrames
                                          : nullptr;
  if (flag != nullptr) {
    // A flag written with a value is refused, even an empty one as in no-demo=.
    if (hasValue) return fail("takes no value");
    *flag = true;
    return true;
  }

  double* percent = name == "drop-navdata"      ? &dropNavdataPercent
                    : name == "garbage-navdata" ? &garbageNavdataPercent
                    : name == "empty-navdata"   ? &emptyNavdataPercent
                                                : nullptr;
  std::vector<Window>* windows = name.starts_with("silence-")           ? &silences
                                 : name.starts_with("random-payloads-") ? &randomPayloads
                                                                        : nullptr;
  // 8 and 16 are the lengths of silence- and random-payloads-, so windowPart is what follows,
  // which must be at or for.
  const std::string_view windowPart =
      windows ? name.substr(name.starts_with("silence-") ? 8 : 16) : std::string_view();
  const bool known = percent || (windows && (windowPart == "at" || windowPart == "for")) ||
                     name == "restart-at" || name == "tcp-reset-at";
  if (!known) return fail("unknown fault");
  const auto value = ParseNumber(valueText);
  // A missing value and an empty one after '=' are both refused.
  if (!hasValue || !value) return fail("needs a number of seconds or percent, not negative");

  if (percent) {
    if (*value > 100) return fail("a percentage is at most 100");
    *percent = *value;
  } else if (windowPart == "at") {
    // The window starts with the default length until a for option sets it.
    windows->push_back({SecondsToMs(*value)});
  } else if (windowPart == "for") {
    // A for must follow its own at: once a window's length is set, a second for is refused.
    // Example: silence-at=3 then silence-for=2 gives the window from 3000 to 5000 ms.
    if (windows->empty() || windows->back().lengthMs != Window{}.lengthMs)
      return fail("needs a " + std::string(name.substr(0, name.size() - 3)) + "at of its own before it");
    windows->back().lengthMs = SecondsToMs(*value);
  } else {
    // Kept in time order: the simulator takes them one after the other.
    auto& times = name == "restart-at" ? restartsAt : tcpResetsAt;
    // upper_bound puts a time after any equal ones already there, so duplicates stay and the list
    // is sorted whatever order the options came in.
    times.insert(std::upper_bound(times.begin(), times.end(), SecondsToMs(*value)), SecondsToMs(*value));
  }
  return true;
}

namespace {

bool InAnyWindow(const std::vector<FaultPlan::Window>& windows, uint64_t nowMs) {
  // Windows are half-open, [start, start + length). Subtracting only after nowMs >= startMs avoids
  // unsigned wrap. Comparing the difference avoids overflowing start + length for a very long
  // window.
  for (const FaultPlan::Window& w : windows)
    if (nowMs >= w.startMs && nowMs - w.startMs < w.lengthMs) return true;
  return false;
}

}  // namespace

bool FaultPlan::TelemetrySilent(uint64_t nowMs) const { return InAnyWindow(silences, nowMs); }

bool FaultPlan::RandomPayloads(uint64_t nowMs) const { return InAnyWindow(randomPayloads, nowMs); }

bool ParseFaults(const std::vector<std::string>& faults, FaultPlan* plan, std::string* error) {
  // Add has already written the message.
  for (const std::string& fault : faults)
    if (!plan->Add(fault, error)) return false;
  return true;
}

}  // namespace ornix::sim
