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

}  // namespace

FrameGate::Decision FrameGate::Admit(const FrameHeader& header) {
  Decision decision;
  received_.fetch_add(1, std::memory_order_relaxed);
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
  return counts;
}

}  // namespace ornix
