#pragma once
// The flight log: every decoded telemetry datagram and every command sent during a flight, and the
// video recordings begun, so a flight can be plotted afterwards and played back by the simulator
// (`ornix-sim --replay`). Independent of the debug log, which the pilot switches on and off.
// The session writes it, the main window notes the recordings in it, the Flight Plot window
// follows it. The program's is `FlightLogFile` (link/flight_log_file.h); tests pass a fake.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "formats/flight_log_format.h"
#include "link/navdata.h"

namespace ornix {

class FlightLog {
 public:
  virtual ~FlightLog() = default;

  // The drone answered: the log starts now unless it has started already. Nothing is logged
  // before: commands sent until then reached no drone.
  virtual void Begin(uint32_t now) = 0;
  virtual void Telemetry(uint32_t now, const NavdataState& state) = 0;
  virtual void Command(uint32_t now, std::string_view line) = 0;
  // A video recording of the flight began `ageMs` before `now` (not before the log) in `path`.
  virtual void Recording(uint32_t now, uint32_t ageMs, std::string_view path) = 0;

  // Where the log is kept; empty before the first line.
  virtual const std::string& Path() const = 0;
  // `follower` is told each telemetry sample as it is logged, from now on (replacing the one
  // before), so a window that shows the flight follows it without reading the log again.
  virtual void Follow(std::function<void(const FlightSample&)> follower) = 0;
};

}  // namespace ornix
