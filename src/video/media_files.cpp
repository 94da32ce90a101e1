/*
 * Builds media file names from the local time to the second, adding a counter when several names
 * fall within one second, and formats elapsed recording time as a clock text.
 */
#include "video/media_files.h"

#include <cstdio>

namespace ornix {

std::string MediaFileNames::Next() {
  const DateTime t = clock_.LocalDateTime();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%s_%04d-%02d-%02d_%02d-%02d-%02d", kMediaSubfolder, t.year, t.month,
                t.day, t.time.hour, t.time.minute, t.time.second);
  // The second and third names in one second end in _2 and _3. A new second resets the count, so
  // its first name has no suffix.
  if (stamp != lastStamp_) {
    lastStamp_ = stamp;
    namedInLastSecond_ = 0;
  }
  ++namedInLastSecond_;
  const std::string count = namedInLastSecond_ > 1 ? "_" + std::to_string(namedInLastSecond_) : "";
  return lastStamp_ + count + "." + extension_;
}

std::string RecordingClockText(int64_t elapsedMs) {
  // Negative or zero time shows as 00:00. From 3600 s on, hours appear: 3725000 ms gives REC
  // 1:02:05.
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
