#include "sim/flight_replay.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>

#include "sim/file_bytes.h"

namespace ornix::sim {
namespace {

// The "key=value" fields of one line, after its time and kind.
std::map<std::string_view, std::string_view> Fields(std::string_view line) {
  std::map<std::string_view, std::string_view> fields;
  while (!line.empty()) {
    const size_t blank = line.find(' ');
    const std::string_view field = line.substr(0, blank);
    if (const size_t eq = field.find('='); eq != std::string_view::npos)
      fields.emplace(field.substr(0, eq), field.substr(eq + 1));
    line = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  }
  return fields;
}

template <typename T>
bool Read(const std::map<std::string_view, std::string_view>& fields, std::string_view key, T& out,
          int base = 10) {
  const auto found = fields.find(key);
  if (found == fields.end()) return false;
  const std::string_view text = found->second;
  const char* end = text.data() + text.size();
  std::from_chars_result result;
  if constexpr (std::is_floating_point_v<T>)
    result = std::from_chars(text.data(), end, out);
  else
    result = std::from_chars(text.data(), end, out, base);
  return result.ec == std::errc() && result.ptr == end;
}

ControlState Phase(uint32_t state) {
  return (state & kStateFlying) != 0 ? ControlState::Flying : ControlState::Landed;
}

}  // namespace

bool FlightReplay::Parse(std::string_view text) {
  samples_.clear();
  recordings_.clear();
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ReplaySample s;
    const auto [msEnd, msError] = std::from_chars(line.data(), line.data() + line.size(), s.ms);
    const std::string_view rest(msEnd, static_cast<size_t>(line.data() + line.size() - msEnd));
    if (msError != std::errc()) continue;
    if (rest.substr(0, 5) == " REC " && rest.size() > 5) {
      recordings_.push_back({s.ms, std::string(rest.substr(5))});
      continue;
    }
    if (rest.substr(0, 5) != " NAV ") continue;
    const auto fields = Fields(rest.substr(5));
    DemoFields& d = s.demo;
    if (!(Read(fields, "state", s.state, 16) && Read(fields, "bat", d.battery) &&
          Read(fields, "alt", d.altitude) && Read(fields, "pitch", d.pitch) && Read(fields, "roll", d.roll) &&
          Read(fields, "yaw", d.yaw) && Read(fields, "vx", d.vx) && Read(fields, "vy", d.vy) &&
          Read(fields, "vz", d.vz) && Read(fields, "hdg", s.heading)))
      continue;
    d.controlState = Phase(s.state);
    samples_.push_back(s);
  }
  // A log is written in time order; sorting keeps At() right for one that was edited by hand.
  std::stable_sort(samples_.begin(), samples_.end(),
                   [](const auto& a, const auto& b) { return a.ms < b.ms; });
  return !samples_.empty();
}

bool FlightReplay::Load(const std::string& path, std::string* error) {
  const std::optional<std::string> text = ReadFileBytes(path);
  if (!text) {
    *error = "cannot read the flight log " + path;
    return false;
  }
  if (!Parse(*text)) {
    *error = "no telemetry lines in the flight log " + path;
    return false;
  }
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  for (ReplayRecording& recording : recordings_) {
    std::filesystem::path named(recording.path);
    if (named.is_relative()) named = folder / named;
    std::error_code ignored;
    if (const auto beside = folder / named.filename();
        !std::filesystem::exists(named, ignored) && std::filesystem::exists(beside, ignored))
      named = beside;
    recording.path = named.string();
  }
  return true;
}

const ReplaySample& FlightReplay::At(uint64_t ms) const {
  const auto after = std::upper_bound(samples_.begin(), samples_.end(), ms,
                                      [](uint64_t t, const ReplaySample& s) { return t < s.ms; });
  return after == samples_.begin() ? samples_.front() : *std::prev(after);
}

}  // namespace ornix::sim
