#pragma once
// The flight log's lines, fields separated by one blank, milliseconds counted from the log's first
// line:
//   # ornix-flight flight log 1
//   <ms> NAV state=<hex state word> bat=<%> alt=<mm> pitch=<mdeg> roll=<mdeg> yaw=<mdeg>
//       vx=<mm/s> vy=<mm/s> vz=<mm/s> hdg=<degrees>            (one line)
//   <ms> CMD <the command line as sent, without its carriage returns>
//   <ms> REC <path of a video recording whose first frame came at that time>
// A REC line is written shortly after its time, so it may follow lines of a later time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ornix {

inline constexpr std::string_view kFlightLogHeader = "# ornix-flight flight log 1";

// One telemetry line's figures.
struct FlightSample {
  uint32_t ms = 0;
  uint32_t state = 0;
  uint32_t battery = 0;
  int32_t altitudeMm = 0;
  float pitch = 0, roll = 0, yaw = 0;  // millidegrees
  float vx = 0, vy = 0, vz = 0;        // millimetres per second
  float heading = 0;                   // degrees

  bool operator==(const FlightSample&) const = default;
};

// A video recording of the flight: its first frame was received `ms` into the log.
struct FlightRecording {
  uint32_t ms = 0;
  std::string path;
};

struct FlightLogContents {
  std::vector<FlightSample> samples;  // in the order of the file
  std::vector<FlightRecording> recordings;
};

// A NAV line with its time.
std::string FormatFlightSample(const FlightSample& sample);

// The telemetry and recording lines of a log's text. A telemetry line needs every field, each a
// whole number (or a decimal one where the format has one); commands, comments and damaged lines
// are skipped.
FlightLogContents ReadFlightLog(std::string_view text);

}  // namespace ornix
