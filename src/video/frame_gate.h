#pragma once
// What reception decides about each complete frame: the stream's format, learnt from the first
// frame of a source, and whether the frame can be decoded after what was delivered before it.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "video/frame_assembler.h"
#include "video/frame_sink.h"

namespace ornix {

// A picture size as a frame header declares it.
struct PictureSize {
  uint16_t width = 0;
  uint16_t height = 0;
};

// Counts since the source started.
struct VideoReceptionCounts {
  uint64_t received = 0;      // complete frames
  uint64_t delivered = 0;     // frames passed on
  uint64_t gapDropped = 0;    // predicted frames dropped because their predecessor was not passed on
  uint64_t garbageBytes = 0;  // bytes that ended up in no complete frame
  uint64_t badSize = 0;       // frames skipped for a picture size no drone sends (a damaged header)
  PictureSize lastBadSize;    // as the last of them declared it
};

// Used by the reception thread; Format, LastFrameNumber and Counts may be read from any thread.
class FrameGate {
 public:
  struct Decision {
    bool formatLearnt = false;  // this was the source's first complete frame
    bool deliver = false;
  };

  // The largest picture side a drone sends, with room to spare; no decoder here takes more.
  static constexpr uint16_t kMaxPictureSide = 4096;

  // A frame whose picture size is zero or above kMaxPictureSide has a damaged header: it is
  // skipped (and counted) before anything else, so it never sets the stream's format and never
  // reaches the decoder, which would wait for a picture it cannot make.
  // Any other frame is passed on when it follows the last one passed on, or when it does not
  // depend on its predecessor (any type but predicted). A predicted frame after a gap would
  // decode into a smeared picture, so it is dropped, and so is every predicted frame until the
  // chain restarts.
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
  std::atomic<uint64_t> badSize_{0};
  std::atomic<uint32_t> lastBadSize_{0};  // width in the high half, height in the low half
};

}  // namespace ornix
