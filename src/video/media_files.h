#pragma once
// Names of the files the pilot keeps from a flight (recordings and snapshots), and the
// recording's running time as the panel shows it.

#include <cstdint>
#include <string>
#include <utility>

#include "base/clock.h"

namespace ornix {

// The program's sub-folder of the user's videos and pictures folders.
inline constexpr const char* kMediaSubfolder = "ornix-flight";

// Names files of one kind by the local date and time they are begun at,
// "ornix-flight_2026-12-12_21-05-09.mkv": sorted by name is sorted by time. A second file begun
// within the same second is "ornix-flight_2026-12-12_21-05-09_2.mkv", and so on: a recording
// stopped and started again, or a second snapshot, must not overwrite the first (a recording is
// still being closed while the next begins).
class MediaFileNames {
 public:
  // `extension` without the dot.
  MediaFileNames(const Clock& clock, std::string extension)
      : clock_(clock), extension_(std::move(extension)) {}

  // The name of a file begun now.
  std::string Next();

 private:
  const Clock& clock_;
  const std::string extension_;
  std::string lastStamp_;
  int namedInLastSecond_ = 0;
};

// "REC 01:05"; from one hour on "REC 1:00:05".
std::string RecordingClockText(int64_t elapsedMs);

}  // namespace ornix
