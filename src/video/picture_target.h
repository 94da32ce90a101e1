#pragma once
// What the video pipeline needs of the surface that shows its pictures: where to post them, and
// what became of them (painted count, latency).

#include <QRect>
#include <QSize>
#include <cstdint>
#include <memory>

#include "video/picture_mailbox.h"

namespace ornix {

class PictureTarget {
 public:
  virtual ~PictureTarget() = default;

  // Where pictures are posted from; the decoding side holds a reference of its own.
  virtual std::shared_ptr<PictureMailbox> Mailbox() const = 0;
  virtual uint64_t PaintedCount() const = 0;
  // Arrival-to-screen time of the pictures painted in the last second, median.
  virtual double LatencyMedianMs() = 0;
};

// A picture's place in an area: as large as fits, aspect kept, centred.
QRect PictureRect(const QSize& area, const QSize& picture);

}  // namespace ornix
