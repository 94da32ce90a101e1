#pragma once
// The flight log: every decoded telemetry datagram and every command sent during a flight, one
// text line each, so a flight can be plotted afterwards and played back by the simulator
// (`ornix-sim --replay`). Independent of the debug log, which the pilot switches on and off.
//
// Lines, fields separated by one blank, milliseconds counted from the log's first line:
//   # ornix-flight flight log 1
//   <ms> NAV state=<hex state word> bat=<%> alt=<mm> pitch=<mdeg> roll=<mdeg> yaw=<mdeg>
//       vx=<mm/s> vy=<mm/s> vz=<mm/s> hdg=<degrees>            (one line)
//   <ms> CMD <the command line as sent, without its carriage returns>
//   <ms> REC <path of a video recording whose first frame came at that time>
// A REC line is written shortly after its time, so it may follow lines of a later time.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "link/navdata.h"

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
};

std::string FormatFlightSample(const FlightSample& sample);
// The telemetry lines of a log's text; other lines (commands, comments, damaged lines) are skipped.
std::vector<FlightSample> ReadFlightSamples(std::string_view text);

// Writes one flight's log. The file is created when the drone first answers (`Begin`; commands
// before that reached no drone and are not logged), named by the local date and time
// (`flight-YYYYMMDD-HHMMSS.log`) in `folder`; each line goes out in one unbuffered write, so a
// crash loses nothing. Without a folder, or when the file cannot be created, it writes nothing.
class FlightLog {
 public:
  explicit FlightLog(std::string folder) : folder_(std::move(folder)) {}
  ~FlightLog();
  FlightLog(const FlightLog&) = delete;
  FlightLog& operator=(const FlightLog&) = delete;

  // The drone answered: the log starts now unless it has started already.
  void Begin(uint32_t now);
  void Telemetry(uint32_t now, const NavdataState& state);
  void Command(uint32_t now, std::string_view line);
  // A video recording of the flight began `ageMs` before `now` (not before the log) in `path`.
  void Recording(uint32_t now, uint32_t ageMs, std::string_view path);

  // The file being written; empty before the first line.
  const std::string& Path() const { return path_; }

 private:
  void Write(uint32_t now, const std::string& text);

  std::string folder_;
  std::string path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  uint32_t startTick_ = 0;
};

}  // namespace ornix
