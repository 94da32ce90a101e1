#pragma once
// Names of the files the pilot keeps from a flight (recordings and snapshots), and the
// recording's running time as the panel shows it.

#include <cstdint>
#include <string>

#include "base/clock.h"

namespace ornix {

// The program's sub-folder of the user's videos and pictures folders.
inline constexpr const char* kMediaSubfolder = "ornix-flight";

// The name of a file begun now by `clock`'s local date and time,
// "ornix-flight_2026-12-12_21-05-09.mkv": sorted by name is sorted by time. `extension` without
// the dot.
std::string MediaFileName(const Clock& clock, const std::string& extension);

// "REC 01:05"; from one hour on "REC 1:00:05".
std::string RecordingClockText(int64_t elapsedMs);

}  // namespace ornix
