/*
 * Loads a file and cuts it into frames, each opening with the four bytes PaVE, reading the header
 * size at offset 6, the payload size at 8 and the timestamp at 24.
 */
#include "sim/captured_stream.h"

#include "sim/file_bytes.h"
#include "sim/pave_header.h"

namespace ornix::sim {
namespace {

// Headers this short cannot hold the fields a ground station reads; longer ones are not real.
constexpr uint16_t kMinHeader = 32, kMaxHeader = 1024;

}  // namespace

bool CapturedStream::Load(const std::string& path, std::string* error) {
  const std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes) {
    *error = "cannot read the video file " + path;
    return false;
  }
  Parse(*bytes);
  if (frames_.empty()) {
    *error = "no whole video frame in " + path;
    return false;
  }
  return true;
}

void CapturedStream::Parse(const std::string& bytes) {
  frames_.clear();
  size_t at = 0;
  // Requiring kMinHeader bytes left keeps every fixed-offset read, the last ending at byte 28,
  // inside the string.
  while (bytes.size() - at >= kMinHeader && bytes.compare(at, 4, "PaVE") == 0) {
    const uint16_t headerSize = ReadLe16(bytes, at + 6);
    const uint32_t payloadSize = ReadLe32(bytes, at + 8);
    if (headerSize < kMinHeader || headerSize > kMaxHeader) break;
    // A frame cut short ends the parse, and the frames before it are kept.
    if (bytes.size() - at < size_t{headerSize} + payloadSize) break;
    CapturedFrame frame{bytes.substr(at, headerSize), bytes.substr(at + headerSize, payloadSize),
                        ReadLe32(bytes, at + 24)};
    frames_.push_back(std::move(frame));
    at += headerSize + payloadSize;
  }
}

}  // namespace ornix::sim
