#include "video/picture_enlarge.h"

#include <immintrin.h>
#include <libyuv/planar_functions.h>

#include <algorithm>

namespace ornix {
namespace {

// Where the centre of result pixel `at` falls in the picture, in 1/`units` of a source pixel,
// with the first and last pixels stretched to the edges: (at + 0.5) * source / result - 0.5.
struct SourcePosition {
  int pixel;   // the first of the two source pixels
  int weight;  // of the second, in 1/units
};
SourcePosition PositionOf(int at, int source, int result, int units) {
  const int64_t scaled = ((2 * int64_t{at} + 1) * source - result) * units / (2 * int64_t{result});
  if (scaled <= 0) return {0, 0};
  const SourcePosition position{static_cast<int>(scaled / units), static_cast<int>(scaled % units)};
  return position.pixel >= source - 1 ? SourcePosition{source - 1, 0} : position;
}

constexpr int kAcrossUnits = 128;  // the largest weight pair that pmaddubsw's signed bytes hold
constexpr int kDownUnits = 256;    // what libyuv's row interpolation takes

}  // namespace

bool HasVectorEnlarging() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

PictureEnlarger::PictureEnlarger(int sourceWidth, int sourceHeight, int width, int height, int firstColumn,
                                 int columns)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), height_(height), columns_(columns) {
  left_.resize(static_cast<size_t>(columns));
  right_.resize(static_cast<size_t>(columns));
  weights_.resize(static_cast<size_t>(columns) * 8);
  for (int column = 0; column < columns; ++column) {
    SourcePosition at = PositionOf(firstColumn + column, sourceWidth, width, kAcrossUnits);
    int right = std::min(at.pixel + 1, sourceWidth - 1);
    // A weight of 128 does not fit a signed byte: a pixel on its own is itself, half and half.
    if (at.weight == 0) right = at.pixel, at.weight = kAcrossUnits / 2;
    left_[static_cast<size_t>(column)] = at.pixel;
    right_[static_cast<size_t>(column)] = right;
    for (int byte = 0; byte < 4; ++byte) {
      weights_[static_cast<size_t>(column * 8 + byte * 2)] = static_cast<uint8_t>(kAcrossUnits - at.weight);
      weights_[static_cast<size_t>(column * 8 + byte * 2 + 1)] = static_cast<uint8_t>(at.weight);
    }
  }
  // Enlarging, four neighbouring columns take at most five neighbouring source pixels: they fit
  // in the eight loaded unless the row ends first.
  const int groups = columns / 4;
  groupStart_.resize(static_cast<size_t>(groups));
  groupPairs_.resize(static_cast<size_t>(groups) * 8);
  for (int group = 0; group < groups; ++group) {
    const int start = left_[static_cast<size_t>(group * 4)];
    const int last = right_[static_cast<size_t>(group * 4 + 3)];
    groupStart_[static_cast<size_t>(group)] = start + 8 <= sourceWidth && last < start + 8 ? start : -1;
    for (int i = 0; i < 4; ++i) {
      groupPairs_[static_cast<size_t>(group * 8 + i * 2)] = left_[static_cast<size_t>(group * 4 + i)] - start;
      groupPairs_[static_cast<size_t>(group * 8 + i * 2 + 1)] =
          right_[static_cast<size_t>(group * 4 + i)] - start;
    }
  }
}

void PictureEnlarger::FilterAcross(const uint32_t* sourceRow, uint32_t* into, int firstColumn) const {
  for (int column = firstColumn; column < columns_; ++column) {
    const auto* left = reinterpret_cast<const uint8_t*>(sourceRow + left_[static_cast<size_t>(column)]);
    const auto* right = reinterpret_cast<const uint8_t*>(sourceRow + right_[static_cast<size_t>(column)]);
    const uint8_t* weights = &weights_[static_cast<size_t>(column * 8)];
    auto* out = reinterpret_cast<uint8_t*>(into + column);
    for (int byte = 0; byte < 4; ++byte)
      out[byte] = static_cast<uint8_t>((left[byte] * weights[0] + right[byte] * weights[1]) / kAcrossUnits);
  }
}

namespace {

// Four columns: the eight source pixels from `start` loaded at once, each column's pair picked
// out of them (vpermd), their bytes interleaved channel by channel (pshufb) and weighted
// (pmaddubsw), giving each column's four bytes as 16-bit values.
__attribute__((target("avx2"))) __m256i WeighFourColumns(const uint32_t* sourceRow, int start,
                                                         const int32_t* pairs, const uint8_t* weights) {
  const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1,
                                              5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sourceRow + start));
  const __m256i picked =
      _mm256_permutevar8x32_epi32(pixels, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs)));
  const __m256i weighed = _mm256_maddubs_epi16(_mm256_shuffle_epi8(picked, interleave),
                                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights)));
  return _mm256_srli_epi16(weighed, 7);
}

}  // namespace

// Eight columns at a time; the columns no whole eight cover, and groups whose source pixels would
// run past the row, one by one.
__attribute__((target("avx2"))) void PictureEnlarger::FilterAcrossVectorised(const uint32_t* sourceRow,
                                                                             uint32_t* into) const {
  int column = 0;
  for (; column + 8 <= columns_; column += 8) {
    const size_t group = static_cast<size_t>(column / 4);
    if (groupStart_[group] < 0 || groupStart_[group + 1] < 0) break;
    const __m256i first =
        WeighFourColumns(sourceRow, groupStart_[group], &groupPairs_[group * 8], &weights_[group * 32]);
    const __m256i second = WeighFourColumns(sourceRow, groupStart_[group + 1], &groupPairs_[group * 8 + 8],
                                            &weights_[group * 32 + 32]);
    // Packing works within each 128-bit half, giving columns 0 1 4 5 | 2 3 6 7: put back in order.
    const __m256i packed = _mm256_packus_epi16(first, second);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(into + column),
                        _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
  }
  FilterAcross(sourceRow, into, column);
}

void PictureEnlarger::WriteRows(const uint8_t* source, int sourceStride, uint8_t* to, int toStride, int top,
                                int bottom) const {
  // Source rows filtered across, kept by the evenness of their number: the two rows a written
  // row blends are neighbours, so they never share a slot.
  std::vector<uint32_t> filtered(static_cast<size_t>(columns_) * 2);
  uint32_t* const slots[2] = {filtered.data(), filtered.data() + columns_};
  int held[2] = {-1, -1};
  const auto across = [&](int sourceRow) -> const uint32_t* {
    const int slot = sourceRow & 1;
    if (held[slot] != sourceRow) {
      FilterAcrossVectorised(
          reinterpret_cast<const uint32_t*>(source + static_cast<ptrdiff_t>(sourceRow) * sourceStride),
          slots[slot]);
      held[slot] = sourceRow;
    }
    return slots[slot];
  };
  for (int row = top; row < bottom; ++row) {
    const SourcePosition at = PositionOf(row, sourceHeight_, height_, kDownUnits);
    const uint32_t* upper = across(at.pixel);
    const uint32_t* lower = at.weight ? across(at.pixel + 1) : upper;
    libyuv::ARGBInterpolate(reinterpret_cast<const uint8_t*>(upper), 0,
                            reinterpret_cast<const uint8_t*>(lower), 0,
                            to + static_cast<ptrdiff_t>(row - top) * toStride, 0, columns_, 1, at.weight);
  }
}

}  // namespace ornix
