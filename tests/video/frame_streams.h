#pragma once
// Video streams for the reception tests: the captured files, frames built by hand, and a walk
// along a well-formed stream's header chain that tells what a parser must deliver.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace ornix::testing {

struct FrameSpec {
  uint32_t number = 1;
  uint8_t type = 1;
  std::string payload = "payload";
  uint16_t headerSize = 68;
  uint8_t codec = 4;
  uint16_t width = 640;
  uint16_t height = 360;
  int64_t declaredSizeChange = 0;  // written payload size minus the real one
};

inline void PutLittleEndian(std::string& bytes, size_t at, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Header then payload; header bytes the parser does not read are filled with 0xEE.
inline std::string MakeFrame(const FrameSpec& f) {
  std::string header(f.headerSize, '\xEE');
  header.replace(0, 4, "PaVE");
  header[4] = 2;
  header[5] = static_cast<char>(f.codec);
  PutLittleEndian(header, 6, f.headerSize, 2);
  PutLittleEndian(header, 8,
                  static_cast<uint64_t>(static_cast<int64_t>(f.payload.size()) + f.declaredSizeChange), 4);
  PutLittleEndian(header, 16, f.width, 2);
  PutLittleEndian(header, 18, f.height, 2);
  PutLittleEndian(header, 20, f.number, 4);
  PutLittleEndian(header, 24, 1000 + f.number, 4);
  header[30] = static_cast<char>(f.type);
  return header + f.payload;
}

inline uint32_t ReadLittleEndian(const std::string& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i)
    value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return value;
}

// One frame of a well-formed stream, found by following header sizes from the first byte.
struct ChainedFrame {
  size_t payloadOffset;
  size_t payloadSize;
  uint32_t number;
  uint8_t type;
};

// The frames that lie whole in `stream`; an incomplete last frame is left out.
inline std::vector<ChainedFrame> WalkChain(const std::string& stream) {
  std::vector<ChainedFrame> frames;
  size_t at = 0;
  while (at + 64 <= stream.size() && stream.compare(at, 4, "PaVE") == 0) {
    const size_t headerSize = ReadLittleEndian(stream, at + 6, 2);
    const size_t payloadSize = ReadLittleEndian(stream, at + 8, 4);
    if (at + headerSize + payloadSize > stream.size()) break;
    frames.push_back({at + headerSize, payloadSize, ReadLittleEndian(stream, at + 20, 4),
                      static_cast<uint8_t>(stream[at + 30])});
    at += headerSize + payloadSize;
  }
  return frames;
}

}  // namespace ornix::testing
