#pragma once
// The video area of the main window: the newest decoded picture, letterboxed on black, with the
// flight-data panel laid over it.

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "video/frame_latency.h"
#include "video/osd.h"

namespace ornix {

class TVideoWindow;

// A decoded picture ready to paint.
struct VideoPicture {
  QImage Image;           // RGB32, already at the size it is painted at when the window's area is known
  int64_t ArrivalNs = 0;  // steady clock: when the frame's last byte was read; 0 when unknown
};

// The hand-off from the decoding thread to the window thread. It keeps only the newest picture
// and queues at most one wake-up, so a slow window never holds up decoding and never piles up
// work; a picture posted after the window is gone is simply dropped.
class PictureMailbox {
 public:
  explicit PictureMailbox(TVideoWindow* window) : window_(window) {}
  void Post(VideoPicture picture);     // any thread
  std::optional<VideoPicture> Take();  // window thread
  void Detach();                       // the window is going away

 private:
  std::mutex mutex_;
  TVideoWindow* window_;
  std::optional<VideoPicture> pending_;
  bool wakeQueued_ = false;
};

class TVideoWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kOverlayRepaintMs = 50;

  explicit TVideoWindow(QWidget* parent = nullptr);
  ~TVideoWindow() override;

  // Where pictures are posted from; the decoding side holds a reference of its own.
  std::shared_ptr<PictureMailbox> Mailbox() const { return mailbox_; }

  // The flight-data panel: drawn over the picture at `where` (fractions of the picture) with
  // `alpha` opacity. An empty rectangle or zero alpha hides it. On screen with the next picture,
  // or after kOverlayRepaintMs when no picture comes.
  void SetOverlay(const QImage& panel, const OsdRect& where, float alpha);
  void SetOverlayRepaintDelay(int ms) { overlayRepaint_.setInterval(ms); }

  // Called on the window thread after each new picture has been painted.
  using PaintObserver = std::function<void(const VideoPicture& picture, int64_t paintedNs)>;
  void SetPaintObserver(PaintObserver observer) { observer_ = std::move(observer); }
  uint64_t PaintedCount() const { return painted_; }
  // Arrival-to-screen time of the pictures painted in the last second, median.
  double LatencyMedianMs() { return latency_.MedianMs(SteadyNowNs()); }
  bool HasPicture() const { return !picture_.Image.isNull(); }

  // The picture's place in a widget of `area` size: as large as fits, aspect kept, centred.
  static QRect PictureRect(const QSize& area, const QSize& picture);

  // The widget's size in device pixels. The decoding side scales each picture to fit it, so
  // painting is a plain copy; a picture of any other size is still scaled here.
  QSize DeviceArea() const;
  // Called on the window thread with the new device area at each resize, and at once.
  using AreaObserver = std::function<void(const QSize& area)>;
  void SetAreaObserver(AreaObserver observer);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class PictureMailbox;
  void ShowNewest();

  std::shared_ptr<PictureMailbox> mailbox_;
  VideoPicture picture_;
  bool pictureIsNew_ = false;
  uint64_t painted_ = 0;
  PaintObserver observer_;
  AreaObserver areaObserver_;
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
