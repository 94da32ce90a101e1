/*
 * Producers append frames under the mutex and keep a running byte total. The consumer blocks on
 * the condition variable until a frame or closing arrives. Both kinds of closing wake every
 * waiter.
 */
#include "video/recording_queue.h"

namespace ornix {

bool RecordingQueue::Offer(RecordedFrame frame) {
  {
    std::lock_guard lock(mutex_);
    // A frame larger than maxBytes on its own is always refused.
    if (closed_ || bytes_ + frame.Bytes.size() > maxBytes_) return false;
    bytes_ += frame.Bytes.size();
    frames_.push_back(std::move(frame));
  }
  changed_.notify_one();
  return true;
}

std::optional<RecordedFrame> RecordingQueue::Next() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return closed_ || !frames_.empty(); });
  // Woken with nothing queued means closed.
  if (frames_.empty()) return std::nullopt;
  RecordedFrame frame = std::move(frames_.front());
  frames_.pop_front();
  bytes_ -= frame.Bytes.size();
  return frame;
}

void RecordingQueue::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

void RecordingQueue::Abandon() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // The byte total goes back to zero with the frames.
    frames_.clear();
    bytes_ = 0;
  }
  changed_.notify_all();
}

}  // namespace ornix
