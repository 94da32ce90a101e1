#include "video/media_files.h"

#include <cstdio>

namespace ornix {

std::string MediaFileName(const Clock& clock, const std::string& extension) {
  const DateTime t = clock.LocalDateTime();
  char name[64];
  std::snprintf(name, sizeof name, "%s_%04d-%02d-%02d_%02d-%02d-%02d.", kMediaSubfolder, t.year, t.month,
                t.day, t.time.hour, t.time.minute, t.time.second);
  return name + extension;
}

std::string RecordingClockText(int64_t elapsedMs) {
  const int64_t seconds = elapsedMs > 0 ? elapsedMs / 1000 : 0;
  char text[32];
  if (seconds < 3600)
    std::snprintf(text, sizeof text, "REC %02d:%02d", static_cast<int>(seconds / 60),
                  static_cast<int>(seconds % 60));
  else
    std::snprintf(text, sizeof text, "REC %d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

}  // namespace ornix
