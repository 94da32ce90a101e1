#include "video/picture_enlarge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace ornix {
namespace {

// A picture of 32-bit pixels, B, G, R, A in memory.
struct Pixels {
  Pixels(int width, int height)
      : width(width), height(height), bytes(static_cast<size_t>(width * height * 4)) {}
  uint8_t* At(int x, int y) { return &bytes[static_cast<size_t>((y * width + x) * 4)]; }
  std::vector<uint8_t> Enlarged(int toWidth, int toHeight) const {
    std::vector<uint8_t> result(static_cast<size_t>(toWidth * toHeight * 4), 0);
    const PictureEnlarger enlarger(width, height, toWidth, toHeight, 0, toWidth);
    enlarger.WriteRows(bytes.data(), width * 4, result.data(), toWidth * 4, 0, toHeight);
    return result;
  }
  int width, height;
  std::vector<uint8_t> bytes;
};

// Bilinear with the pixel centres aligned, worked out in floating point.
double Reference(const Pixels& picture, int toWidth, int toHeight, int x, int y, int byte) {
  const auto sourceAt = [](int at, int source, int result) {
    return std::clamp((at + 0.5) * source / result - 0.5, 0.0, source - 1.0);
  };
  const double sx = sourceAt(x, picture.width, toWidth), sy = sourceAt(y, picture.height, toHeight);
  const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
  const int x1 = std::min(x0 + 1, picture.width - 1), y1 = std::min(y0 + 1, picture.height - 1);
  const auto value = [&](int px, int py) {
    return static_cast<double>(picture.bytes[static_cast<size_t>((py * picture.width + px) * 4 + byte)]);
  };
  const double fx = sx - x0, fy = sy - y0;
  return (value(x0, y0) * (1 - fx) + value(x1, y0) * fx) * (1 - fy) +
         (value(x0, y1) * (1 - fx) + value(x1, y1) * fx) * fy;
}

class PictureEnlargerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HasVectorEnlarging()) GTEST_SKIP() << "this processor has no AVX2";
  }
};

// Black on the left or top, white on the right or bottom: the ramp between them is where the
// centres of the enlarged pixels fall.
TEST_F(PictureEnlargerTest, TheRampBetweenTwoPixelsFollowsThePixelCentres) {
  const int ramp[] = {0, 0, 32, 96, 159, 223, 255, 255};
  Pixels across(2, 2), down(16, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) std::fill_n(across.At(x, y), 4, x ? 255 : 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 16; ++x) std::fill_n(down.At(x, y), 4, y ? 255 : 0);
  const std::vector<uint8_t> wide = across.Enlarged(8, 8), tall = down.Enlarged(16, 8);
  for (int i = 0; i < 8; ++i)
    for (int other = 0; other < 8; ++other) {
      EXPECT_NEAR(wide[static_cast<size_t>((other * 8 + i) * 4)], ramp[i], 1) << "column " << i;
      EXPECT_NEAR(tall[static_cast<size_t>((i * 16 + other) * 4)], ramp[i], 1) << "row " << i;
    }
}

// Detail everywhere, so that a column picked from the wrong pixel, lane or channel shows; sizes
// whose last columns are done one by one, and a picture narrower than the eight pixels loaded at
// once.
TEST_F(PictureEnlargerTest, MatchesBilinearEnlargingForEveryPixelAndKeepsItOpaque) {
  const struct {
    int width, height, toWidth, toHeight;
  } cases[] = {{640, 360, 764, 430}, {64, 36, 150, 90}, {64, 36, 64, 36}, {33, 7, 131, 9}, {5, 3, 37, 6}};
  for (const auto& size : cases) {
    SCOPED_TRACE(::testing::Message()
                 << size.width << "x" << size.height << " to " << size.toWidth << "x" << size.toHeight);
    Pixels picture(size.width, size.height);
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) {
        uint8_t* pixel = picture.At(x, y);
        pixel[0] = static_cast<uint8_t>(x * 37 + y * 11);
        pixel[1] = static_cast<uint8_t>(x * 5 + y * 3);
        pixel[2] = static_cast<uint8_t>((x * y) % 251);
        pixel[3] = 255;
      }
    const std::vector<uint8_t> enlarged = picture.Enlarged(size.toWidth, size.toHeight);
    // Positions in 128ths of a pixel across and 256ths down, each weighing a step of up to 255
    // between neighbours, and the values rounded down across: a pixel from the wrong place is off
    // by far more.
    constexpr double kRounding = 255.0 / 128 + 255.0 / 256 + 1.5;
    for (int y = 0; y < size.toHeight; ++y)
      for (int x = 0; x < size.toWidth; ++x)
        for (int byte = 0; byte < 4; ++byte) {
          const double expected = Reference(picture, size.toWidth, size.toHeight, x, y, byte);
          const int got = enlarged[static_cast<size_t>((y * size.toWidth + x) * 4 + byte)];
          ASSERT_LE(std::abs(got - expected), kRounding) << "at " << x << "," << y << " byte " << byte;
        }
  }
}

}  // namespace
}  // namespace ornix
