#include "video/picture_convert.h"

#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>
#include <libyuv/scale_argb.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

#include "video/parallel_bands.h"
#include "video/picture_enlarge.h"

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

// Rows per band, and bands at most: several for each thread, so that a helper
// starting late still takes its share; few enough that each is worth a hand-over (a band also
// filters again the source rows it starts on).
constexpr int kRowsPerBand = 32;
constexpr int kBands = 8;

// Converting is memory-bound and a picture taken straight from the decoder is out of the caches:
// a 720p picture took 0.74 ms alone and 0.49 ms shared with a helper (video_latency_bench). A
// 360p one took 0.20 ms alone, where a helper's wake-up for every frame would buy 0.04 ms.
constexpr int kMaxRowsConvertedAlone = 480;

// How many bands `rows` rows make: one without a helper, or for no more than `minRows` rows.
int BandsFor(int rows, const ParallelBands* helper, int minRows = 0) {
  return helper && rows > minRows ? std::clamp(rows / kRowsPerBand, 1, kBands) : 1;
}

// The rows [top, bottom) of `band` of `bands` over `rows` rows.
std::pair<int, int> BandRows(int rows, int band, int bands) {
  return {rows * band / bands, rows * (band + 1) / bands};
}

void RunBands(ParallelBands* helper, int bands, const std::function<void(int)>& work) {
  if (helper)
    helper->Run(bands, work);
  else
    work(0);
}

bool HasAlpha(const QImage& image) {
  return image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
}

// Scaled in RGB: measured faster than scaling the three planes before converting them (0.42 against
// 1.0 ms from 640x360 to 764x430 with Debian 12's libyuv).
void ScaleRows(const QImage& picture, uchar* pixels, int stride, bool hasAlpha, const QRect& to,
               const QRect& part, CanvasAlpha alpha) {
  uchar* origin = pixels + to.y() * stride + to.x() * 4;
  // Box filtering averages every source pixel when shrinking; when enlarging it is bilinear.
  libyuv::ARGBScaleClip(picture.constBits(), static_cast<int>(picture.bytesPerLine()), picture.width(),
                        picture.height(), origin, stride, to.width(), to.height(), part.x() - to.x(),
                        part.y() - to.y(), part.width(), part.height(), libyuv::kFilterBox);
  if (!hasAlpha || alpha == CanvasAlpha::Ignored) return;
  // The filters leave alpha a little short of opaque (their weights add up to 127/128), and the
  // picture is opaque: every row of the part gets alpha from the same row of 255s.
  const std::vector<uint8_t> opaque(static_cast<size_t>(part.width()), 255);
  libyuv::ARGBCopyYToAlpha(opaque.data(), 0, pixels + part.y() * stride + part.x() * 4, stride, part.width(),
                           part.height());
}

}  // namespace

// libyuv's "ARGB" is B, G, R, A in memory: QImage's RGB32 on a little-endian machine. Each chroma sample
// covers its 2x2 luma block as it is; the scaling that mostly follows blends them anyway, and filtering them
// here would cost about a third more.
bool ConvertPictureInto(const YuvPicture& picture, uchar* pixels, int stride, ParallelBands* helper) {
  if (picture.size.isEmpty() || !picture.planes[0] || !picture.planes[1] || !picture.planes[2]) return false;
  const int height = picture.size.height();
  const int bands = BandsFor(height, helper, kMaxRowsConvertedAlone);
  std::atomic<bool> failed{false};
  const auto convertRows = [&](int band) {
    // Whole chroma rows per band: each band starts on an even row.
    const auto [first, end] = BandRows(height, band, bands);
    const int top = first & ~1;
    const int bottom = band + 1 == bands ? height : end & ~1;
    const int chromaTop = top / 2;
    if (libyuv::I420ToARGBMatrix(
            picture.planes[0] + top * picture.strides[0], picture.strides[0],
            picture.planes[1] + chromaTop * picture.strides[1], picture.strides[1],
            picture.planes[2] + chromaTop * picture.strides[2], picture.strides[2], pixels + top * stride,
            stride, ConstantsFor(picture.matrix, picture.fullRange), picture.size.width(), bottom - top) != 0)
      failed = true;
  };
  RunBands(helper, bands, convertRows);
  return !failed;
}

QImage ConvertPicture(const YuvPicture& picture) {
  QImage image(picture.size, QImage::Format_RGB32);
  if (image.isNull() || !ConvertPictureInto(picture, image.bits(), static_cast<int>(image.bytesPerLine())))
    return {};
  return image;
}

bool ScalePicture(const QImage& picture, QImage& canvas, const QRect& to, const QRect& clip,
                  ParallelBands* helper, CanvasAlpha alpha) {
  if (picture.format() != QImage::Format_RGB32 ||
      (canvas.format() != QImage::Format_RGB32 && !HasAlpha(canvas)) || to.isEmpty() ||
      !canvas.rect().contains(to))
    return false;
  const QRect part = clip & to;
  if (part.isEmpty()) return true;
  const int bands = BandsFor(part.height(), helper);
  uchar* const pixels = canvas.bits();  // once: bits() may detach, so never on two threads
  const int stride = static_cast<int>(canvas.bytesPerLine());
  if (picture.width() <= to.width() && picture.height() <= to.height() && HasVectorEnlarging()) {
    // Opaque pixels stay opaque here: no alpha to mend.
    const PictureEnlarger enlarger(picture.width(), picture.height(), to.width(), to.height(),
                                   part.x() - to.x(), part.width());
    RunBands(helper, bands, [&](int band) {
      const auto [top, bottom] = BandRows(part.height(), band, bands);
      const int firstRow = part.y() - to.y() + top;
      enlarger.WriteRows(picture.constBits(), static_cast<int>(picture.bytesPerLine()),
                         pixels + (part.y() + top) * stride + part.x() * 4, stride, firstRow,
                         firstRow + bottom - top);
    });
    return true;
  }
  RunBands(helper, bands, [&](int band) {
    const auto [top, bottom] = BandRows(part.height(), band, bands);
    ScaleRows(picture, pixels, stride, HasAlpha(canvas), to,
              QRect(part.left(), part.top() + top, part.width(), bottom - top), alpha);
  });
  return true;
}

}  // namespace ornix
