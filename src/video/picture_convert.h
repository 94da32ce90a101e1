#pragma once
// Decoded pictures into the window's pixels: 8-bit 4:2:0 YUV converted to 32-bit RGB at the size
// the window paints, so that painting is a plain copy. Runs on the decoding thread.

#include <QImage>
#include <QSize>
#include <cstdint>
#include <vector>

namespace ornix {

// How a picture's YUV values map to RGB (its colour matrix).
enum class YuvMatrix { Bt601, Bt709, Bt2020 };

// One 8-bit planar 4:2:0 picture: Y, U and V planes, the chroma planes at half the width and
// height (rounded up). The planes belong to the caller.
struct YuvPicture {
  const uint8_t* Planes[3] = {};
  int Strides[3] = {};
  QSize Size;
  YuvMatrix Matrix = YuvMatrix::Bt601;
  bool FullRange = false;  // 0..255 instead of the studio range 16..235
};

// Converts one picture at a time, keeping its working memory between pictures. One thread only.
class PictureConverter {
 public:
  // The picture in RGB32 scaled to `size` (averaged when shrinking, bilinear when enlarging), or
  // at its own size when `size` is empty. Written into `into` when that is an RGB32 image of that
  // size that nothing else refers to, otherwise into a new image.
  // A null image when the picture has no planes or no size.
  QImage Convert(const YuvPicture& picture, QSize size, QImage into = {});

 private:
  std::vector<uint8_t> native_;  // the picture in RGB at its own size, when it must be scaled
};

}  // namespace ornix
