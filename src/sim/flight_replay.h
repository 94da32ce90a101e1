#pragma once
// A recorded flight played back as the drone's telemetry. The recording is ornix-flight's flight
// log (formats/flight_log_format.h): its telemetry and the video recordings begun during it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/flight_log_format.h"
#include "sim/navdata_builder.h"

namespace ornix::sim {

struct ReplaySample {
  uint64_t ms = 0;
  uint32_t state = 0;
  DemoFields demo;
  float heading = 0;  // degrees
};

using ReplayRecording = FlightRecording;

class FlightReplay {
 public:
  // Reads the telemetry lines of a flight log's text; false when it holds none.
  bool Parse(std::string_view text);
  // The same from a file. A recording's path that names no file is looked for beside the log, so
  // a flight copied to another folder or machine with its videos still plays them.
  bool Load(const std::string& path, std::string* error);

  // The sample in effect `ms` after the replay started: the last one recorded at or before it (the
  // first before the recording begins, the last after it ends). Requires a parsed recording.
  const ReplaySample& At(uint64_t ms) const;
  size_t size() const { return samples_.size(); }
  const std::vector<ReplayRecording>& recordings() const { return recordings_; }

 private:
  std::vector<ReplaySample> samples_;
  std::vector<ReplayRecording> recordings_;
};

}  // namespace ornix::sim
