/*
 * Turns a flight log into replayable telemetry. Parse converts each logged sample into navdata
 * fields and sorts the samples by time; Load adds the file reading and re-anchors the recordings'
 * paths on the log's folder. At then finds the sample in effect at a given time by binary search.
 */
#include "sim/flight_replay.h"

#include <algorithm>
#include <filesystem>

#include "sim/file_bytes.h"

namespace ornix::sim {
namespace {

ReplaySample FromLog(const FlightSample& logged) {
  ReplaySample s;
  s.ms = logged.ms;
  s.state = logged.state;
  s.heading = logged.heading;
  DemoFields& d = s.demo;
  // The log carries no finer control state, so only the flying bit picks between Flying and
  // Landed.
  d.controlState = (logged.state & kStateFlying) != 0 ? ControlState::Flying : ControlState::Landed;
  d.battery = logged.battery;
  d.altitude = logged.altitudeMm;
  d.pitch = logged.pitch;
  d.roll = logged.roll;
  d.yaw = logged.yaw;
  d.vx = logged.vx;
  d.vy = logged.vy;
  d.vz = logged.vz;
  return s;
}

}  // namespace

bool FlightReplay::Parse(std::string_view text) {
  FlightLogContents log = ReadFlightLog(text);
  samples_.clear();
  for (const FlightSample& logged : log.samples) samples_.push_back(FromLog(logged));
  recordings_ = std::move(log.recordings);
  // A log is written in time order; sorting keeps At() right for one that was edited by hand.
  std::stable_sort(samples_.begin(), samples_.end(),
                   [](const auto& a, const auto& b) { return a.ms < b.ms; });
  // Returning false when there are no samples is what lets At rely on there being at least one.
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
  // Example: for a log in /home/x that names /old/a.mp4, the path becomes /home/x/a.mp4 when that
  // file exists and the old one does not. Filesystem errors count as "does not exist".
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
  // upper_bound finds the first sample strictly later. Example: with samples at 0, 100 and 200, a
  // time of 150 gives the sample at 100, and 200 gives the one at 200.
  const auto after = std::upper_bound(samples_.begin(), samples_.end(), ms,
                                      [](uint64_t t, const ReplaySample& s) { return t < s.ms; });
  return after == samples_.begin() ? samples_.front() : *std::prev(after);
}

}  // namespace ornix::sim
