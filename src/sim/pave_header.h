#pragma once
// The header in front of every video frame on TCP 5555, laid out as a real drone writes it:
// 0..3 "PaVE", 4 version, 5 codec, 6..7 header size, 8..11 payload size, 12..15 coded width and
// height, 16..19 shown width and height, 20..23 frame number, 24..27 time stamp in milliseconds,
// 30 frame type (1 I-frame, 3 P-frame). Little-endian.

#include <cstdint>
#include <string>

namespace ornix::sim {

constexpr size_t kPaveHeaderSize = 68;
constexpr uint8_t kPaveCodecMpeg4 = 3;
constexpr uint8_t kPaveCodecH264 = 4;
constexpr uint8_t kPaveFrameI = 1;
constexpr uint8_t kPaveFrameP = 3;

struct PaveFrameInfo {
  uint8_t codec = kPaveCodecH264;
  uint16_t codedWidth = 640, codedHeight = 368;
  uint16_t shownWidth = 640, shownHeight = 360;
  uint32_t payloadSize = 0;
  uint32_t frameNumber = 0;
  uint32_t timestampMs = 0;
  uint8_t frameType = kPaveFrameI;
};

// Sets the shown size and the coded size, whole 16-pixel macroblocks around it.
void SetPaveSize(PaveFrameInfo& info, int width, int height);

std::string BuildPaveHeader(const PaveFrameInfo& info);

// Rewrites the frame number and time stamp of a header in place (a header of at least 28 bytes).
void RestampPaveHeader(std::string& header, uint32_t frameNumber, uint32_t timestampMs);

uint32_t ReadLe32(const std::string& bytes, size_t at);
uint16_t ReadLe16(const std::string& bytes, size_t at);

}  // namespace ornix::sim
