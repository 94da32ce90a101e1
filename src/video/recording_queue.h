#pragma once
// The hand-over of received frames to the recording's writer thread: bounded, so a disk that
// cannot keep up shows as a full queue instead of holding up reception or growing memory.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace ornix {

struct RecordedFrame {
  std::vector<uint8_t> Bytes;
  int64_t TimestampNs = 0;  // from the start of the recording
  bool KeyFrame = false;
};

class RecordingQueue {
 public:
  // At most `maxBytes` of frame data wait at any time.
  explicit RecordingQueue(size_t maxBytes) : maxBytes_(maxBytes) {}

  // Any thread; never waits for the consumer. False, with the frame dropped, when the queue is
  // full or closed: the recording can no longer be complete.
  bool Offer(RecordedFrame frame);
  // The consumer: the oldest frame, waiting for one; nothing once the queue is closed and empty.
  std::optional<RecordedFrame> Next();
  // No more frames are taken; those waiting are still handed out.
  void Close();
  // The consumer gives up: the waiting frames are dropped as well.
  void Abandon();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<RecordedFrame> frames_;
  const size_t maxBytes_;
  size_t bytes_ = 0;
  bool closed_ = false;
};

}  // namespace ornix
