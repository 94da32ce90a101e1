#include "video/osd_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <utility>

#include "video/video_window.h"

namespace ornix {

OsdPainter::OsdPainter(TVideoWindow& videoWindow, std::function<bool()> controlEnabled)
    : videoWindow_(videoWindow), controlEnabled_(std::move(controlEnabled)) {
  // Arial's metric twin, so the panel measures as it was designed on machines without Arial.
  QFont::insertSubstitution("Arial", "Liberation Sans");
}

void OsdPainter::Apply(const OsdSettings& settings) {
  const OsdSettings before = std::exchange(settings_, settings);
  if (settings.show != before.show)
    settings.show ? Show() : Hide();
  else if (settings.fontSize != before.fontSize)
    Prepare();
}

void OsdPainter::Prepare() {
  font_ = QFont("Arial");
  font_.setPixelSize(settings_.fontSize);
  const QFontMetrics metrics(font_);
  layout_ = LayOutOsd(metrics.height(), metrics.horizontalAdvance(QString::fromLatin1(
                                            kOsdSampleLine.data(), static_cast<int>(kOsdSampleLine.size()))));
  bitmap_ = QImage(layout_.bitmapWidth, layout_.bitmapHeight, QImage::Format_ARGB32_Premultiplied);
  bitmap_.fill(Qt::black);
  handed_.reset();
}

void OsdPainter::Show() {
  Prepare();
  Draw(0, 0, 0, 0, 0, 0, 0);
}

void OsdPainter::Hide() {
  if (!bitmap_.isNull()) bitmap_.fill(Qt::black);
  Hand(OsdRect{}, 0);
  handed_.reset();
}

void OsdPainter::Draw(int heading, int altitude, int vx, int vy, int battery, int wifi, uint32_t elapsedMs) {
  if (bitmap_.isNull()) Prepare();
  lastFigures_ = {heading, altitude, vx, vy, battery, wifi, elapsedMs};
  const OsdLines lines =
      FormatOsdLines(heading, altitude, vx, vy, battery, wifi, controlEnabled_(), elapsedMs, alert_);
  const Handed next{lines, status_, OsdDestination(layout_, settings_.xOffset, settings_.yOffset),
                    settings_.transparency / 100.0f};
  if (handed_ == next) return;
  // Lines are painted over the last ones; an alert that goes would leave its letters behind.
  if (handed_ &&
      (handed_->lines.second.size() > lines.second.size() || handed_->status.size() > status_.size()))
    bitmap_.fill(Qt::black);
  {
    // Not cleared first: each line is painted, on its own black background, over the last one.
    QPainter painter(&bitmap_);
    painter.setFont(font_);
    painter.setPen(Qt::white);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::black);
    const int ascent = QFontMetrics(font_).ascent();
    int top = 0;
    for (const std::string* line : {&lines.first, &lines.second, &lines.third}) {
      if (!line->empty()) painter.drawText(QPoint(0, top + ascent), QString::fromStdString(*line));
      top += layout_.lineHeight;
    }
    if (!status_.empty()) {
      // After the flight time on the third line, or at its start while control is off.
      const QString before = lines.third.empty() ? QString() : QString::fromStdString(lines.third) + "  ";
      painter.setPen(Qt::red);
      painter.drawText(QPoint(QFontMetrics(font_).horizontalAdvance(before), 2 * layout_.lineHeight + ascent),
                       QString::fromStdString(status_));
    }
  }
  Hand(next.where, next.alpha);
  handed_ = next;
}

void OsdPainter::SetStatus(std::string_view status) {
  if (status_ == status) return;
  status_ = status;
  if (!settings_.show) return;
  const Figures& f = lastFigures_;
  Draw(f.heading, f.altitude, f.vx, f.vy, f.battery, f.wifi, f.elapsedMs);
}

void OsdPainter::Hand(const OsdRect& where, float alpha) {
  // The window gets its own copy: the next drawing paints into ours.
  videoWindow_.SetOverlay(bitmap_.copy(), where, alpha);
}

}  // namespace ornix
