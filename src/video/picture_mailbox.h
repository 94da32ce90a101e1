#pragma once
// The hand-off of decoded pictures from the decoding thread to the window that shows them.

#include <QImage>
#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "video/parallel_bands.h"

namespace ornix {

// Whether the pixels of a posted picture are all written. The decoding side posts each picture
// as it starts converting it, so that the window thread wakes while the pixels are written rather
// than after; the window waits for them before it paints.
class PixelsReady {
 public:
  void Done(bool written);  // the writer, once
  bool Wait() const;        // blocks until Done; whether the pixels were written

 private:
  enum : int { kWriting, kWritten, kFailed };
  std::atomic<int> state_{kWriting};
};

// A decoded picture to paint.
struct VideoPicture {
  VideoPicture() = default;
  VideoPicture(QImage image, int64_t arrivalNs, std::shared_ptr<const PixelsReady> ready = nullptr)
      : image(std::move(image)), arrivalNs(arrivalNs), ready(std::move(ready)) {}

  QImage image;           // RGB32 at the decoded size; the window scales it as it paints
  int64_t arrivalNs = 0;  // steady clock: when the frame's last byte was read; 0 when unknown
  std::shared_ptr<const PixelsReady> ready;  // null: written before it was posted

  // Blocks until the pixels are written; false when they could not be.
  bool WaitForPixels() const { return !ready || ready->Wait(); }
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
  // The bands of the window's paint and their helper thread, which the decoding side stands in
  // for once it has written a picture (ParallelBands::JoinRunAfter). Kept here, not in the
  // window, since the decoding side may still be in it when the window is gone.
  ParallelBands& PaintBands() { return paintBands_; }

 private:
  std::mutex mutex_;
  QObject* window_;
  const std::function<void()> showNewest_;
  std::optional<VideoPicture> pending_;
  bool wakeQueued_ = false;
  static constexpr size_t kSpares = 2;
  std::vector<QImage> spares_;  // at most kSpares
  ParallelBands paintBands_{"VideoScale"};
  void KeepSpare(QImage image);
};

}  // namespace ornix
