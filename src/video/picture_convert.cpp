#include "video/picture_convert.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

namespace ornix {
namespace {

const libyuv::YuvConstants* ConstantsFor(YuvMatrix matrix, bool fullRange) {
  switch (matrix) {
    case YuvMatrix::Bt709:
      return fullRange ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
    case YuvMatrix::Bt2020:
      return fullRange ? &libyuv::kYuvV2020Constants : &libyuv::kYuv2020Constants;
    case YuvMatrix::Bt601:
      break;
  }
  return fullRange ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants;
}

// libyuv's "ARGB" is B, G, R, A in memory: QImage's RGB32 on a little-endian machine. Each chroma
// sample covers its 2x2 luma block as it is; the scaling that mostly follows blends them anyway,
// and filtering them here would cost about a third more.
bool ToRgb(const YuvPicture& picture, uint8_t* rgb, int stride) {
  return libyuv::I420ToARGBMatrix(picture.Planes[0], picture.Strides[0], picture.Planes[1],
                                  picture.Strides[1], picture.Planes[2], picture.Strides[2], rgb, stride,
                                  ConstantsFor(picture.Matrix, picture.FullRange), picture.Size.width(),
                                  picture.Size.height()) == 0;
}

}  // namespace

QImage PictureConverter::Convert(const YuvPicture& picture, QSize size, QImage into) {
  if (picture.Size.isEmpty() || !picture.Planes[0] || !picture.Planes[1] || !picture.Planes[2]) return {};
  if (size.isEmpty()) size = picture.Size;
  const bool reusable = into.size() == size && into.format() == QImage::Format_RGB32 && into.isDetached();
  QImage image = reusable ? std::move(into) : QImage(size, QImage::Format_RGB32);
  if (image.isNull()) return {};
  if (size == picture.Size)
    return ToRgb(picture, image.bits(), static_cast<int>(image.bytesPerLine())) ? image : QImage();

  // Converted first, then scaled in RGB: measured faster than scaling the three planes first
  // (0.30 against 0.51 ms from 640x360 to 764x430, 0.56 against 0.63 ms from 1280x720).
  const int nativeStride = picture.Size.width() * 4;
  native_.resize(static_cast<size_t>(nativeStride) * static_cast<size_t>(picture.Size.height()));
  if (!ToRgb(picture, native_.data(), nativeStride)) return {};
  // Box filtering averages every source pixel when shrinking; when enlarging it is bilinear.
  const int scaled = libyuv::ARGBScale(
      native_.data(), nativeStride, picture.Size.width(), picture.Size.height(), image.bits(),
      static_cast<int>(image.bytesPerLine()), size.width(), size.height(), libyuv::kFilterBox);
  return scaled == 0 ? image : QImage();
}

}  // namespace ornix
