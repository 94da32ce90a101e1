#pragma once
// The time-stamped trace of the program's traffic, one channel bit per port.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/number_format.h"

namespace ornix {

enum LogChannel : uint8_t {
  kLogJoystick = 1,
  kLogUdp5556Out = 2,
  kLogUdp5554In = 4,
  kLogTcp5559Settings = 8,
  kLogTcp5555Video = 16,
};
constexpr uint8_t kLogAllChannels = 31;

// Owned by the window thread; every subsystem writes through it. Nothing is written until a
// file has been opened with Restart.
class DebugLog {
 public:
  DebugLog(const Clock& clock, NumberFormat format) : clock_(clock), format_(format) {}
  ~DebugLog();
  DebugLog(const DebugLog&) = delete;
  DebugLog& operator=(const DebugLog&) = delete;

  // Writes "hh:nn:ss:zzz message\r\n" in one unbuffered write when the channel is enabled.
  // A disabled channel costs only the mask test: no clock read, no formatting.
  void operator()(uint8_t channel, std::string_view message) {
    if ((LogMask & channel) != channel) return;
    Write(message);
  }

  // Closes the current file, creates `fileName` anew and enables `mask`. On failure the mask
  // becomes 0 and false is returned; the caller reports it.
  bool Restart(const std::string& fileName, uint8_t mask);

  // Confirms `fileName` and `mask` (the Debug window's OK): the running log goes on with the new
  // mask when `fileName` is the file it writes, so confirming it again loses nothing; any other file
  // is restarted as above.
  bool Confirm(const std::string& fileName, uint8_t mask);

  uint8_t LogMask = 0;
  std::string LogFileName;
  int LogStream = -1;  // file descriptor of the open log, -1 when none

 private:
  void Write(std::string_view message);
  void Close();

  const Clock& clock_;
  NumberFormat format_;
  std::string openFileName_;  // the file `LogStream` writes
};

}  // namespace ornix
