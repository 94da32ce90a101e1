#pragma once
// The video area of the main window: the newest decoded picture, letterboxed on black, with the
// flight-data panel laid over it.

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "video/frame_latency.h"
#include "video/osd.h"
#include "video/picture_target.h"

class QPainter;

namespace ornix {

class TVideoWindow : public QWidget, public PictureTarget {
  Q_OBJECT
 public:
  static constexpr int kOverlayRepaintMs = 50;

  explicit TVideoWindow(QWidget* parent = nullptr);
  ~TVideoWindow() override;

  std::shared_ptr<PictureMailbox> Mailbox() const override { return mailbox_; }

  // The flight-data panel: drawn over the picture at `where` (fractions of the picture) with
  // `alpha` opacity. An empty rectangle or zero alpha hides it. On screen with the next picture,
  // or after kOverlayRepaintMs when no picture comes.
  void SetOverlay(const QImage& panel, const OsdRect& where, float alpha);
  void SetOverlayRepaintDelay(int ms) { overlayRepaint_.setInterval(ms); }

  // Called on the window thread after each new picture has been painted.
  using PaintObserver = std::function<void(const VideoPicture& picture, int64_t paintedNs)>;
  void SetPaintObserver(PaintObserver observer) { observer_ = std::move(observer); }
  uint64_t PaintedCount() const override { return painted_; }
  double LatencyMedianMs() override { return latency_.MedianMs(SteadyNowNs()); }
  bool HasPicture() const { return !picture_.image.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void ShowNewest();
  void PaintPicture(QPainter& painter, const QRect& target);
  bool OnOpaqueSurface(const QPaintDevice* device) const;

  std::shared_ptr<PictureMailbox> mailbox_;
  VideoPicture picture_;
  bool pictureIsNew_ = false;
  uint64_t painted_ = 0;
  PaintObserver observer_;
  FrameLatency latency_;

  // The panel changes with every telemetry update; while pictures come, the next one paints it
  // anyway, so a repaint of its own (a copy of the whole picture) is due only when none comes.
  QTimer overlayRepaint_;
  QImage overlay_;
  QImage scaledOverlay_;  // overlay_ at the size it was last painted
  OsdRect overlayRect_;
  float overlayAlpha_ = 0;
};

}  // namespace ornix
