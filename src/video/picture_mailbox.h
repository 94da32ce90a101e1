#pragma once
// The hand-off of decoded pictures from the decoding thread to the window that shows them.

#include <QImage>
#include <QObject>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace ornix {

// A decoded picture ready to paint.
struct VideoPicture {
  QImage Image;           // RGB32, already at the size it is painted at when the window's area is known
  int64_t ArrivalNs = 0;  // steady clock: when the frame's last byte was read; 0 when unknown
};

// Keeps only the newest picture and queues at most one wake-up, so a slow window never holds up
// decoding and never piles up work; a picture posted after the window is gone is simply dropped.
class PictureMailbox {
 public:
  // `showNewest` runs on `window`'s thread after a post; it takes the picture.
  PictureMailbox(QObject* window, std::function<void()> showNewest)
      : window_(window), showNewest_(std::move(showNewest)) {}
  void Post(VideoPicture picture);     // any thread
  std::optional<VideoPicture> Take();  // window thread
  void Detach();                       // the window is going away

 private:
  std::mutex mutex_;
  QObject* window_;
  const std::function<void()> showNewest_;
  std::optional<VideoPicture> pending_;
  bool wakeQueued_ = false;
};

}  // namespace ornix
