/*
 * Draws a 0..100 bar as a dark background and thin coloured slices up to the filled width, each
 * slice coloured by where its middle lies along the whole bar.
 */
#include "app/wifi_bar.h"

#include <QPainter>

namespace ornix {
namespace {
constexpr int kSliceWidth = 4;
}

WifiBar::WifiBar(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setTextVisible(false);
}

QColor WifiBar::SliceColor(double fraction) {
  const double f = std::clamp(fraction, 0.0, 1.0);
  // Red falls as green rises: 0.25 gives (191, 64, 0), 0.5 gives (128, 128, 0).
  return QColor(static_cast<int>(std::lround(255 * (1 - f))), static_cast<int>(std::lround(255 * f)), 0);
}

void WifiBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(64, 64, 64));
  const int span = maximum() - minimum();
  // A zero or inverted range would divide by zero below, so the bar stays empty.
  if (span <= 0) return;
  const int filled = width() * (value() - minimum()) / span;
  for (int x = 0; x < filled; x += kSliceWidth) {
    const int w = std::min(kSliceWidth - 1, filled - x);  // a one-pixel gap between slices
    painter.fillRect(x, 0, w, height(), SliceColor((x + w / 2.0) / width()));
  }
}

}  // namespace ornix
