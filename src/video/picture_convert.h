#pragma once
// Decoded pictures into the window's pixels: 8-bit 4:2:0 YUV converted to 32-bit RGB at its own
// size on the decoding thread, then scaled on the window thread straight into the pixels painted.

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>

namespace ornix {

class ParallelBands;

// How a picture's YUV values map to RGB (its colour matrix).
enum class YuvMatrix { Bt601, Bt709, Bt2020 };

// One 8-bit planar 4:2:0 picture: Y, U and V planes, the chroma planes at half the width and
// height (rounded up). The planes belong to the caller.
struct YuvPicture {
  const uint8_t* planes[3] = {};
  int strides[3] = {};
  QSize size;
  YuvMatrix matrix = YuvMatrix::Bt601;
  bool fullRange = false;  // 0..255 instead of the studio range 16..235
};

// The picture in RGB32 at its own size, written at `pixels`, its rows `stride` bytes apart. False,
// with nothing written, when the picture has no planes or no size. With `helper`, its thread
// converts some of the rows of a large picture.
bool ConvertPictureInto(const YuvPicture& picture, uchar* pixels, int stride,
                        ParallelBands* helper = nullptr);

// The picture in a new RGB32 image of its own size; a null image when it has no planes or no size.
QImage ConvertPicture(const YuvPicture& picture);

// Whether anything looks at the alpha of a canvas that has one. A window surface without alpha
// shows every pixel opaque whatever its alpha says.
enum class CanvasAlpha { Shown, Ignored };

// `picture` scaled to fill `to` in `canvas` (averaged when shrinking, bilinear when enlarging),
// writing only the part of `to` inside `clip`; the rest of `canvas` is left as it is. The picture
// must be RGB32, `canvas` RGB32 or ARGB32 (premultiplied or not; what is written is opaque unless
// its alpha is `Ignored`) and `to` must lie inside `canvas`; false, with nothing written,
// otherwise. With `helper`, its thread scales some of the rows.
bool ScalePicture(const QImage& picture, QImage& canvas, const QRect& to, const QRect& clip,
                  ParallelBands* helper = nullptr, CanvasAlpha alpha = CanvasAlpha::Shown);

}  // namespace ornix
