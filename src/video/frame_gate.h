#pragma once
// What reception decides about each complete frame: the stream's format, learnt from the first
// frame of a source, and whether the frame can be decoded after what was delivered before it.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "video/frame_assembler.h"
#include "video/frame_sink.h"

namespace ornix {

// Counts since the source started.
struct VideoReceptionCounts {
  uint64_t Received = 0;      // complete frames
  uint64_t Delivered = 0;     // frames passed on
  uint64_t GapDropped = 0;    // predicted frames dropped because their predecessor was not passed on
  uint64_t GarbageBytes = 0;  // bytes that ended up in no complete frame
};

// Used by the reception thread; Format, LastFrameNumber and Counts may be read from any thread.
class FrameGate {
 public:
  struct Decision {
    bool FormatLearnt = false;  // this was the source's first complete frame
    bool Deliver = false;
  };

  // A frame is passed on when it follows the last one passed on, or when it does not depend on
  // its predecessor (any type but predicted). A predicted frame after a gap would decode into a
  // smeared picture, so it is dropped, and so is every predicted frame until the chain restarts.
  Decision Admit(const FrameHeader& header);

  void SetGarbageBytes(uint64_t total) { garbage_.store(total, std::memory_order_relaxed); }

  bool FirstFrame() const { return firstFrame_.load(std::memory_order_acquire); }
  VideoFormat Format() const;
  uint32_t LastFrameNumber() const { return lastFrameNumber_.load(std::memory_order_relaxed); }
  VideoReceptionCounts Counts() const;

 private:
  mutable std::mutex formatMutex_;
  VideoFormat format_;
  std::atomic<bool> firstFrame_{true};
  std::atomic<uint32_t> lastFrameNumber_{0};
  std::atomic<uint64_t> received_{0};
  std::atomic<uint64_t> delivered_{0};
  std::atomic<uint64_t> gapDropped_{0};
  std::atomic<uint64_t> garbage_{0};
};

}  // namespace ornix
