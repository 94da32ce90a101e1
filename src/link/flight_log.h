#pragma once
// The flight log: every decoded telemetry datagram and every command sent during a flight, one
// text line each, so a flight can be plotted afterwards and played back by the simulator
// (`ornix-sim --replay`). Independent of the debug log, which the pilot switches on and off.
//
// The format of its lines is formats/flight_log_format.h.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "formats/flight_log_format.h"
#include "link/navdata.h"

namespace ornix {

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
  // Told each telemetry sample as it is written, so a window that shows the flight follows it
  // without reading the file again.
  std::function<void(const FlightSample&)> SampleWritten;

 private:
  void Write(uint32_t now, const std::string& text);

  std::string folder_;
  std::string path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  uint32_t startTick_ = 0;
};

}  // namespace ornix
