#include "video/frame_gate.h"

#include <cstring>

namespace ornix {
namespace {

VideoFormat FormatOf(const FrameHeader& header) {
  VideoFormat format;
  if (header.Codec == FrameHeader::kCodecMpeg4) std::memcpy(format.FourCC, "MP4V", sizeof format.FourCC);
  format.VideoWidth = header.Width;
  format.VideoHeight = header.Height;
  return format;
}

bool UsableSide(uint16_t side) { return side > 0 && side <= FrameGate::kMaxPictureSide; }

}  // namespace

FrameGate::Decision FrameGate::Admit(const FrameHeader& header) {
  Decision decision;
  received_.fetch_add(1, std::memory_order_relaxed);
  if (!UsableSide(header.Width) || !UsableSide(header.Height)) {
    lastBadSize_.store(uint32_t{header.Width} << 16 | header.Height, std::memory_order_relaxed);
    badSize_.fetch_add(1, std::memory_order_relaxed);
    return decision;
  }
  if (FirstFrame()) {
    {
      std::lock_guard lock(formatMutex_);
      format_ = FormatOf(header);
    }
    firstFrame_.store(false, std::memory_order_release);
    decision.FormatLearnt = true;
  }
  // Unsigned: the frame after number 0xFFFFFFFF is 0.
  const uint32_t expected = LastFrameNumber() + 1;
  if (header.FrameNumber == expected || header.FrameType != FrameHeader::kTypePredicted) {
    lastFrameNumber_.store(header.FrameNumber, std::memory_order_relaxed);
    delivered_.fetch_add(1, std::memory_order_relaxed);
    decision.Deliver = true;
  } else {
    gapDropped_.fetch_add(1, std::memory_order_relaxed);
  }
  return decision;
}

VideoFormat FrameGate::Format() const {
  std::lock_guard lock(formatMutex_);
  return format_;
}

VideoReceptionCounts FrameGate::Counts() const {
  VideoReceptionCounts counts;
  counts.Received = received_.load(std::memory_order_relaxed);
  counts.Delivered = delivered_.load(std::memory_order_relaxed);
  counts.GapDropped = gapDropped_.load(std::memory_order_relaxed);
  counts.GarbageBytes = garbage_.load(std::memory_order_relaxed);
  counts.BadSize = badSize_.load(std::memory_order_relaxed);
  const uint32_t packed = lastBadSize_.load(std::memory_order_relaxed);
  counts.LastBadSize = {static_cast<uint16_t>(packed >> 16), static_cast<uint16_t>(packed & 0xFFFF)};
  return counts;
}

}  // namespace ornix
