#include "video/video_window.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>

#include "video/picture_convert.h"

namespace ornix {

TVideoWindow::TVideoWindow(QWidget* parent)
    : QWidget(parent), mailbox_(std::make_shared<PictureMailbox>(this, [this] { ShowNewest(); })) {
  setObjectName("VideoWindow1");
  // Every pixel is painted by paintEvent; nothing of the parent needs to show through.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(1, 1);
  overlayRepaint_.setSingleShot(true);
  overlayRepaint_.setInterval(kOverlayRepaintMs);
  connect(&overlayRepaint_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

TVideoWindow::~TVideoWindow() { mailbox_->Detach(); }

void TVideoWindow::SetOverlay(const QImage& panel, const OsdRect& where, float alpha) {
  overlay_ = panel;
  scaledOverlay_ = QImage();
  overlayRect_ = where;
  overlayAlpha_ = alpha;
  if (HasPicture() && !overlayRepaint_.isActive()) overlayRepaint_.start();
}

void TVideoWindow::ShowNewest() {
  std::optional<VideoPicture> picture = mailbox_->Take();
  if (!picture) return;
  const QRect placeBefore = PictureRect(size(), picture_.image.size());
  QImage shown = std::move(picture_.image);
  picture_ = std::move(*picture);
  pictureIsNew_ = true;
  overlayRepaint_.stop();
  // Paint now rather than at the next update pass: every millisecond here is latency. A picture
  // in the place of the last one leaves the bars around it as they are.
  const QRect place = PictureRect(size(), picture_.image.size());
  if (place == placeBefore)
    repaint(place);
  else
    repaint();
  mailbox_->Recycle(std::move(shown));
}

// The window's own pixels on a surface without alpha (the usual desktop window): the display shows
// them opaque, so their alpha need not be made so. Anything else (a grab into a picture, a
// translucent window) keeps it exact.
bool TVideoWindow::OnOpaqueSurface(const QPaintDevice* device) const {
  QBackingStore* store = backingStore();
  const QWindow* surface = window()->windowHandle();
  return store && surface && device == store->paintDevice() && !surface->format().hasAlpha();
}

// Painting on the window's own pixels (the backing store, an image in 32-bit RGB), the picture
// is scaled straight into them: written once, rather than scaled into a picture of its own and
// then copied (a copy of the whole picture for every frame). Anywhere else (a painter with a clip
// of its own or turned, another kind of surface) the painter scales it.
void TVideoWindow::PaintPicture(QPainter& painter, const QRect& target) {
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  const QTransform& toDevice = painter.deviceTransform();
  if (device && device->devType() == QInternal::Image && toDevice.type() <= QTransform::TxScale &&
      !painter.hasClipping()) {
    QImage& pixels = *static_cast<QImage*>(device);
    // Whole device pixels: at a fractional scale no line between the picture and a bar stays unpainted.
    const QRect to = toDevice.mapRect(QRectF(target)).toAlignedRect();
    // The pixels this paint may touch; other widgets' (a window over this one) are left alone.
    const QRegion allowed = engine->systemClip().isEmpty() ? QRegion(pixels.rect()) : engine->systemClip();
    const QRegion parts = allowed.intersected(to);
    const CanvasAlpha alpha = OnOpaqueSurface(device) ? CanvasAlpha::Ignored : CanvasAlpha::Shown;
    if (std::all_of(parts.begin(), parts.end(), [&](const QRect& part) {
          return ScalePicture(picture_.image, pixels, to, part, &mailbox_->PaintBands(), alpha);
        }))
      return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture_.image);
}

void TVideoWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // A picture whose pixels could not be written is shown as none.
  const QRect target = picture_.WaitForPixels() ? PictureRect(size(), picture_.image.size()) : QRect();
  if (target.isEmpty()) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  // Letterbox bars: only the area the picture leaves free, where this paint reaches.
  const QRegion bars = event->region().subtracted(QRegion(target));
  for (const QRect& bar : bars) painter.fillRect(bar, Qt::black);

  PaintPicture(painter, target);

  if (!overlay_.isNull() && overlayAlpha_ > 0 && overlayRect_.right > overlayRect_.left &&
      overlayRect_.bottom > overlayRect_.top) {
    // The panel belongs to the picture: placed and scaled with it, cut at its edges. Scaled once
    // per change or size rather than blended through a scaling on every picture.
    const QRect panel = QRectF(target.x() + overlayRect_.left * target.width(),
                               target.y() + overlayRect_.top * target.height(),
                               (overlayRect_.right - overlayRect_.left) * target.width(),
                               (overlayRect_.bottom - overlayRect_.top) * target.height())
                            .toRect();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(panel.size()) * ratio).toSize();
    if (scaledOverlay_.size() != pixels) {
      scaledOverlay_ = overlay_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      scaledOverlay_.setDevicePixelRatio(ratio);
    }
    painter.setClipRect(target);
    painter.setOpacity(overlayAlpha_);
    painter.drawImage(panel.topLeft(), scaledOverlay_);
  }

  if (pictureIsNew_) {
    pictureIsNew_ = false;
    ++painted_;
    const int64_t now = SteadyNowNs();
    if (picture_.arrivalNs != 0) latency_.Add(now, picture_.arrivalNs);
    if (observer_) observer_(picture_, now);
  }
}

}  // namespace ornix
