#include "video/video_window.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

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

QSize TVideoWindow::DeviceArea() const {
  const qreal ratio = devicePixelRatioF();
  return QSize(qRound(width() * ratio), qRound(height() * ratio));
}

void TVideoWindow::SetAreaObserver(AreaObserver observer) {
  areaObserver_ = std::move(observer);
  if (areaObserver_) areaObserver_(DeviceArea());
}

void TVideoWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (areaObserver_) areaObserver_(DeviceArea());
}

void TVideoWindow::ShowNewest() {
  std::optional<VideoPicture> picture = mailbox_->Take();
  if (!picture) return;
  QImage shown = std::move(picture_.Image);
  picture_ = std::move(*picture);
  pictureIsNew_ = true;
  overlayRepaint_.stop();
  // Paint now rather than at the next update pass: every millisecond here is latency.
  repaint();
  mailbox_->Recycle(std::move(shown));
}

void TVideoWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect target = PictureRect(size(), picture_.Image.size());
  if (target.isEmpty()) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  // Letterbox bars: only the area the picture leaves free.
  const QRegion bars = QRegion(rect()).subtracted(QRegion(target));
  for (const QRect& bar : bars) painter.fillRect(bar, Qt::black);

  // A picture already scaled to the device area is copied pixel for pixel.
  const QSize deviceTarget = PictureRect(DeviceArea(), picture_.Image.size()).size();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, deviceTarget != picture_.Image.size());
  painter.drawImage(target, picture_.Image);

  if (!overlay_.isNull() && overlayAlpha_ > 0 && overlayRect_.Right > overlayRect_.Left &&
      overlayRect_.Bottom > overlayRect_.Top) {
    // The panel belongs to the picture: placed and scaled with it, cut at its edges. Scaled once
    // per change or size rather than blended through a scaling on every picture.
    const QRect panel = QRectF(target.x() + overlayRect_.Left * target.width(),
                               target.y() + overlayRect_.Top * target.height(),
                               (overlayRect_.Right - overlayRect_.Left) * target.width(),
                               (overlayRect_.Bottom - overlayRect_.Top) * target.height())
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
    if (picture_.ArrivalNs != 0) latency_.Add(now, picture_.ArrivalNs);
    if (observer_) observer_(picture_, now);
  }
}

}  // namespace ornix
