/*
 * Places a picture in an area at the largest size that keeps its aspect, centred.
 */
#include "video/picture_target.h"

namespace ornix {

QRect PictureRect(const QSize& area, const QSize& picture) {
  if (picture.isEmpty() || area.isEmpty()) return {};
  const QSize fitted = picture.scaled(area, Qt::KeepAspectRatio);
  // A 640x360 picture in 800x600 fits 800x450, placed at (0, 75).
  return QRect(QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);
}

}  // namespace ornix
