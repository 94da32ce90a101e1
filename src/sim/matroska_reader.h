#pragma once
// Reads the video of a Matroska file as ornix-flight records it: the first video track's codec,
// size and codec private data, and its frames with their times and key-frame flags. Only what a
// recording holds is understood (no lacing, no encryption, no compression); everything else is
// skipped by its size. A file cut short, as one whose writer was killed, gives the frames before
// the cut.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ornix::sim {

struct MatroskaFrame {
  int64_t timeMs = 0;  // from the file's time zero
  bool keyFrame = false;
  std::string bytes;
};

struct MatroskaVideo {
  std::string codecId;  // "V_MPEG4/ISO/AVC", "V_MPEG4/ISO/SP", ...
  std::string codecPrivate;
  int width = 0, height = 0;
  std::vector<MatroskaFrame> frames;  // in file order
};

// False with a message when the bytes are no Matroska file or hold no video track.
bool ParseMatroskaVideo(std::string_view bytes, MatroskaVideo* video, std::string* error);

}  // namespace ornix::sim
