#pragma once
// The recording tests' two ends: the captured stream's frames as reception delivers them, and
// what a player makes of a recorded file: its pictures and its subtitles.

#include <cstdint>
#include <string>
#include <vector>

namespace ornix::testing {

struct CapturedFrame {
  std::string bytes;
  bool keyFrame = false;
};

// The frames of the captured 517-frame H.264 stream, in order.
std::vector<CapturedFrame> CapturedH264Frames();

struct PlayedFile {
  uint64_t frames = 0;     // pictures decoded
  uint64_t lastPtsNs = 0;  // the last picture's time in the file
  std::string error;       // what the player reported, empty when it played to the end
};

// Demuxes and decodes the whole file as fast as it can.
PlayedFile PlayFile(const std::string& path);

struct SubtitleRead {
  int64_t timeNs = 0;
  int64_t durationNs = 0;  // -1 when the entry has none
  std::string text;
};

// The entries of the file's first subtitle track, demuxed by GStreamer; `error` says why there
// are none when the file could not be read to its end.
std::vector<SubtitleRead> ReadSubtitles(const std::string& path, std::string* error);

}  // namespace ornix::testing
