#pragma once
// What the video pipeline needs of the surface that shows its pictures: where to post them, the
// area they are fitted into, and what became of them (painted count, latency).

#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>

#include "video/picture_mailbox.h"

namespace ornix {

class PictureTarget {
 public:
  virtual ~PictureTarget() = default;

  // Where pictures are posted from; the decoding side holds a reference of its own.
  virtual std::shared_ptr<PictureMailbox> Mailbox() const = 0;
  // Called on the window thread with the area (device pixels) at each change, and at once. The
  // decoding side scales each picture to fit it.
  using AreaObserver = std::function<void(const QSize& area)>;
  virtual void SetAreaObserver(AreaObserver observer) = 0;
  virtual uint64_t PaintedCount() const = 0;
  // Arrival-to-screen time of the pictures painted in the last second, median.
  virtual double LatencyMedianMs() = 0;
};

// A picture's place in an area: as large as fits, aspect kept, centred.
QRect PictureRect(const QSize& area, const QSize& picture);

}  // namespace ornix
