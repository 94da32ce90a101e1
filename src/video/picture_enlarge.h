#pragma once
// Bilinear enlarging of 32-bit pixels (B, G, R, A in memory), for the window's usual case: the
// drone's 640x360 picture shown a little larger. Each written row is made from two source rows
// filtered across once each and kept while the rows below use them; on a processor with AVX2,
// eight pixels are filtered across at a time.

#include <cstdint>
#include <vector>

namespace ornix {

// Whether this processor has the instructions (AVX2) PictureEnlarger needs.
bool HasVectorEnlarging();

// One enlargement of a `sourceWidth` x `sourceHeight` picture to `width` x `height`, pixel
// centres aligned, for the columns [firstColumn, firstColumn + columns) of the result. Neither
// side of the result may be smaller than the picture's. Opaque pixels stay opaque.
class PictureEnlarger {
 public:
  PictureEnlarger(int sourceWidth, int sourceHeight, int width, int height, int firstColumn, int columns);

  // Rows [top, bottom) of the result, each row's first written pixel at `to` + (row - top) *
  // `toStride`; the picture at `source`, its rows `sourceStride` bytes apart. Several threads may
  // write rows of one enlargement at once. Only where HasVectorEnlarging().
  void WriteRows(const uint8_t* source, int sourceStride, uint8_t* to, int toStride, int top,
                 int bottom) const;

 private:
  // The columns from `firstColumn` on, one by one.
  void FilterAcross(const uint32_t* sourceRow, uint32_t* into, int firstColumn) const;
  void FilterAcrossVectorised(const uint32_t* sourceRow, uint32_t* into) const;

  int sourceWidth_, sourceHeight_, height_, columns_;
  // For each written column: its two source pixels and their weights in 128ths, (128 - w, w) for
  // each of the four bytes.
  std::vector<int> left_, right_;
  std::vector<uint8_t> weights_;
  // For each four written columns: the first source pixel of the eight loaded, and which of those
  // eight make each column's pair; -1 when the eight would run past the row.
  std::vector<int> groupStart_;
  std::vector<int32_t> groupPairs_;
};

}  // namespace ornix
