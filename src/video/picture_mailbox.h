#pragma once
// The hand-off of decoded pictures from the decoding thread to the window that shows them.

#include <QImage>
#include <QObject>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace ornix {

// A decoded picture ready to paint.
struct VideoPicture {
  QImage image;           // RGB32 at the decoded size; the window scales it as it paints
  int64_t arrivalNs = 0;  // steady clock: when the frame's last byte was read; 0 when unknown
};

// Keeps only the newest picture and queues at most one wake-up, so a slow window never holds up
// decoding and never piles up work; a picture posted after the window is gone is simply dropped.
// Pictures the window is done with (and pending ones overtaken by a newer one) are kept as spares
// for the decoding side to convert the next pictures into: a picture is over a megabyte, memory
// the program gives back to the system as soon as it is freed (app/large_blocks), so a picture taken
// fresh for every frame would cost a page fault for every 4 KB of it.
class PictureMailbox {
 public:
  // `showNewest` runs on `window`'s thread after a post; it takes the picture.
  PictureMailbox(QObject* window, std::function<void()> showNewest)
      : window_(window), showNewest_(std::move(showNewest)) {}
  void Post(VideoPicture picture);     // any thread
  std::optional<VideoPicture> Take();  // window thread
  void Detach();                       // the window is going away
  // Window thread: a picture the window no longer shows.
  void Recycle(QImage image);
  // Any thread: a spare picture of `size` that nothing else refers to, or a null image.
  QImage Spare(const QSize& size);

 private:
  std::mutex mutex_;
  QObject* window_;
  const std::function<void()> showNewest_;
  std::optional<VideoPicture> pending_;
  bool wakeQueued_ = false;
  static constexpr size_t kSpares = 2;
  std::vector<QImage> spares_;  // at most kSpares
  void KeepSpare(QImage image);
};

}  // namespace ornix
