/*
 * Decides for each complete frame whether it reaches the decoder. A header with an unusable
 * picture size is counted and refused before anything else. The first usable frame fixes the
 * stream's format, stored under formatMutex_, and only then clears firstFrame_. After that, a
 * frame passes when its number follows the last one passed or when it is not predicted. The
 * counters are relaxed atomics, which Counts reads into one snapshot for other threads.
 */
#include "video/frame_gate.h"

namespace ornix {
namespace {

VideoFormat FormatOf(const FrameHeader& header) {
  VideoFormat format;
  format.VideoWidth = header.width;
  format.VideoHeight = header.height;
  return header.codec == FrameHeader::kCodecMpeg4 ? format.AsMpeg4() : format;
}

bool UsableSide(uint16_t side) { return side > 0 && side <= FrameGate::kMaxPictureSide; }

}  // namespace

FrameGate::Decision FrameGate::Admit(const FrameHeader& header) {
  Decision decision;
  received_.fetch_add(1, std::memory_order_relaxed);
  if (!UsableSide(header.width) || !UsableSide(header.height)) {
    // Packs both sides into one atomic word: width 5000 and height 720 give 0x138802D0, and Counts
    // splits it back.
    lastBadSize_.store(uint32_t{header.width} << 16 | header.height, std::memory_order_relaxed);
    badSize_.fetch_add(1, std::memory_order_relaxed);
    return decision;
  }
  if (FirstFrame()) {
    {
      std::lock_guard lock(formatMutex_);
      format_ = FormatOf(header);
    }
    // Cleared only after format_ is stored, so a thread whose acquire load in FirstFrame sees
    // false also sees the learnt format.
    firstFrame_.store(false, std::memory_order_release);
    decision.formatLearnt = true;
  }
  // Unsigned: the frame after number 0xFFFFFFFF is 0.
  const uint32_t expected = LastFrameNumber() + 1;
  // With 41 passed last, a predicted frame 43 is dropped and 41 stays stored, so 44 predicted
  // drops too until a non-predicted frame resets the chain. The counter starts at 0, so a first
  // frame that is predicted passes only if numbered 1.
  if (header.frameNumber == expected || header.frameType != FrameHeader::kTypePredicted) {
    lastFrameNumber_.store(header.frameNumber, std::memory_order_relaxed);
    delivered_.fetch_add(1, std::memory_order_relaxed);
    decision.deliver = true;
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
  counts.received = received_.load(std::memory_order_relaxed);
  counts.delivered = delivered_.load(std::memory_order_relaxed);
  counts.gapDropped = gapDropped_.load(std::memory_order_relaxed);
  counts.garbageBytes = garbage_.load(std::memory_order_relaxed);
  counts.badSize = badSize_.load(std::memory_order_relaxed);
  const uint32_t packed = lastBadSize_.load(std::memory_order_relaxed);
  counts.lastBadSize = {static_cast<uint16_t>(packed >> 16), static_cast<uint16_t>(packed & 0xFFFF)};
  return counts;
}

}  // namespace ornix
