/*
 * Writes and reads the little-endian fields of the 68-byte frame header. SetPaveSize derives the
 * coded size from the shown size, and BuildPaveHeader then fills a zeroed buffer from a
 * PaveFrameInfo. RestampPaveHeader changes only the frame number and time stamp of a header
 * already built, so a stored header can be sent again with new numbers while its sizes and frame
 * type stay as they were.
 */
#include "sim/pave_header.h"

namespace ornix::sim {
namespace {

void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

uint32_t ReadLe32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  // Reading from the last byte down means each shift moves the earlier-read, higher bytes up:
  // bytes 78 56 34 12 give 0x12345678.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

uint16_t ReadLe16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

void SetPaveSize(PaveFrameInfo& info, int width, int height) {
  // Rounds up to whole 16-pixel blocks: a height of 360 gives (360 + 15) / 16 = 23 blocks, so 368;
  // 640 stays 640.
  const auto coded = [](int size) { return static_cast<uint16_t>((size + 15) / 16 * 16); };
  info.shownWidth = static_cast<uint16_t>(width);
  info.shownHeight = static_cast<uint16_t>(height);
  info.codedWidth = coded(width);
  info.codedHeight = coded(height);
}

std::string BuildPaveHeader(const PaveFrameInfo& info) {
  // Zero-filled first, so every byte not written below, such as 29, 31 and 36..39, goes out as
  // zero.
  std::string h(kPaveHeaderSize, '\0');
  h.replace(0, 4, "PaVE");
  h[4] = 2;  // header version
  h[5] = static_cast<char>(info.codec);
  Put16(h, 6, kPaveHeaderSize);
  Put32(h, 8, info.payloadSize);
  Put16(h, 12, info.codedWidth);
  Put16(h, 14, info.codedHeight);
  Put16(h, 16, info.shownWidth);
  Put16(h, 18, info.shownHeight);
  Put32(h, 20, info.frameNumber);
  Put32(h, 24, info.timestampMs);
  h[28] = 1;  // one slice per frame
  h[30] = static_cast<char>(info.frameType);
  Put32(h, 32, info.timestampMs * 1000);  // the same instant in microseconds
  h[40] = 1;                              // chunks in this frame
  h[42] = 1;                              // this chunk's number
  Put32(h, 48, info.payloadSize);         // bytes in this chunk
  h[52] = 2;                              // live stream
  return h;
}

void RestampPaveHeader(std::string& header, uint32_t frameNumber, uint32_t timestampMs) {
  Put32(header, 20, frameNumber);
  Put32(header, 24, timestampMs);
}

}  // namespace ornix::sim
