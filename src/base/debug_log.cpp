/*
 * Keeps at most one log file descriptor open. Restart replaces it, Confirm keeps it when the same
 * file is confirmed again, and Write prefixes each line with the local time, using the user's time
 * separator.
 */
#include "base/debug_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace ornix {

DebugLog::~DebugLog() { Close(); }

void DebugLog::Close() {
  if (LogStream >= 0) ::close(LogStream);
  LogStream = -1;
}

bool DebugLog::Restart(const std::string& fileName, uint8_t mask) {
  Close();
  LogFileName = fileName;
  LogStream =
      fileName.empty() ? -1 : ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // A failed open leaves the mask at 0, so the inline channel test drops every message before it
  // reaches Write.
  LogMask = LogStream >= 0 ? mask : 0;
  openFileName_ = LogStream >= 0 ? fileName : std::string();
  return LogStream >= 0;
}

bool DebugLog::Confirm(const std::string& fileName, uint8_t mask) {
  // Restarting would truncate the file, so when the same file is open it only takes the new mask.
  if (LogStream < 0 || fileName != openFileName_) return Restart(fileName, mask);
  LogFileName = fileName;
  LogMask = mask;
  return true;
}

void DebugLog::Write(std::string_view message) {
  if (LogStream < 0) return;
  const TimeOfDay t = clock_.LocalTimeOfDay();
  char stamp[32];
  const char s = format_.timeSeparator;
  const int n = std::snprintf(stamp, sizeof stamp, "%02d%c%02d%c%02d%c%03d ", t.hour, s, t.minute, s,
                              t.second, s, t.millisecond);
  std::string line;
  line.reserve(static_cast<size_t>(n) + message.size() + 2);
  line.append(stamp, static_cast<size_t>(n)).append(message).append("\r\n");
  // One write per line, so the file is current after every line; errors are not reported.
  [[maybe_unused]] const ssize_t written = ::write(LogStream, line.data(), line.size());
}

}  // namespace ornix
