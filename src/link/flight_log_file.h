#pragma once
// The flight log as the program keeps it: one text file per flight, one line per entry in the
// format of formats/flight_log_format.h.

#include <cstdio>
#include <string>

#include "base/clock.h"
#include "link/flight_log.h"

namespace ornix {

// The file is created when the drone first answers (`Begin`), named by the clock's local date and
// time (`flight-YYYYMMDD-HHMMSS.log`, or `flight-YYYYMMDD-HHMMSS_2.log` and so on beside a log of
// the same second) in `folder`; each line goes out in one unbuffered write, so a crash loses
// nothing. Without a folder, or when the file cannot be created, it writes nothing.
class FlightLogFile final : public FlightLog {
 public:
  FlightLogFile(const Clock& clock, std::string folder) : clock_(clock), folder_(std::move(folder)) {}
  ~FlightLogFile() override;
  FlightLogFile(const FlightLogFile&) = delete;
  FlightLogFile& operator=(const FlightLogFile&) = delete;

  void Begin(uint32_t now) override;
  void Telemetry(uint32_t now, const NavdataState& state) override;
  void Command(uint32_t now, std::string_view line) override;
  void Recording(uint32_t now, uint32_t ageMs, std::string_view path) override;

  // The file being written.
  const std::string& Path() const override { return path_; }
  void Follow(std::function<void(const FlightSample&)> follower) override { follower_ = std::move(follower); }

 private:
  void Write(uint32_t now, const std::string& text);
  // Creates a file never used before; null when none can be.
  std::FILE* CreateFile();

  const Clock& clock_;
  std::string folder_;
  std::string path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  uint32_t startTick_ = 0;
  std::function<void(const FlightSample&)> follower_;
};

}  // namespace ornix
