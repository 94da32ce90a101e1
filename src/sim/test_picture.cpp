/*
 * Draws a synthetic I420 frame into a buffer it owns and reuses. Draw first sets every luma and
 * chroma sample to sky or ground from pitch and roll. It then overwrites the top band with a
 * heading tape, adds a centre cross and writes the frame number near the bottom left corner. All
 * marks touch luma only, apart from the tape's neutral chroma. FillLuma clips every rectangle, so
 * marks may run past the edges.
 */
#include "sim/test_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace ornix::sim {
namespace {

// kNeutral is the midpoint of 8-bit chroma, so the tape band carries no colour.
constexpr uint8_t kSkyU = 160, kSkyV = 100, kGroundU = 100, kGroundV = 150, kNeutral = 128;
// At 360 rows this gives 300 pixels per radian, so a pitch of 0.1 rad moves the horizon 30 rows.
constexpr double kFieldOfView = 1.2;  // radians across the picture's height
constexpr int kTapeHeight = 44;
// On a 640-wide picture the tape spans 320 / 4 = 80 degrees either side of the heading.
constexpr double kTapePixelsPerDegree = 4;

// 5 x 7 glyphs, one byte per row, the low five bits from left to right.
struct Glyph {
  char c;
  uint8_t rows[7];
};
constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
};

// A character with no glyph gives null, and DrawText leaves a blank cell for it.
const uint8_t* GlyphRows(char c) {
  for (const Glyph& g : kFont)
    if (g.c == c) return g.rows;
  return nullptr;
}

}  // namespace

// The buffer is a full luma plane plus two quarter-size chroma planes: 640x360 gives 230400 + 2 *
// 57600 = 345600 bytes.
TestPicture::TestPicture(int width, int height)
    : width_(width), height_(height), frame_(static_cast<size_t>(width) * height * 3 / 2) {}

const std::vector<uint8_t>& TestPicture::Draw(const PictureState& state) {
  DrawHorizon(state);
  DrawHeadingTape(state.headingDegrees);
  // Centre mark: where the drone points.
  FillLuma(width_ / 2 - 20, height_ / 2 - 1, 40, 2, kInkLuma);
  FillLuma(width_ / 2 - 1, height_ / 2 - 10, 2, 20, kInkLuma);
  char counter[16];
  std::snprintf(counter, sizeof counter, "#%u", state.frameNumber);
  // At scale 3 the glyphs are 21 rows tall, placed so the text ends 12 rows above the bottom edge.
  DrawText(counter, 12, height_ - 12 - 7 * 3, 3);
  return frame_;
}

void TestPicture::DrawHorizon(const PictureState& state) {
  const double pixelsPerRadian = height_ / kFieldOfView;
  // A ray through pixel (x, y) points above the horizon when its world-up component beats the
  // pitch: rolled right, the horizon rises on the right; nose down, it rises everywhere.
  const double s = std::sin(state.rollRadians), c = std::cos(state.rollRadians);
  const double offset = -state.pitchRadians * pixelsPerRadian;
  const double cx = width_ / 2.0, cy = height_ / 2.0;
  uint8_t* luma = frame_.data();
  uint8_t* u = luma + static_cast<size_t>(width_) * height_;
  uint8_t* v = u + static_cast<size_t>(width_ / 2) * (height_ / 2);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      // `up` is the pixel's height above the centre once roll is undone. Pitch -0.1 rad at 360
      // rows gives offset 30, so only pixels more than 30 rows above the rotated centre line are
      // sky, and the horizon rises.
      const double up = (cy - y) * c - (x - cx) * s;
      const bool sky = up > offset;
      luma[static_cast<size_t>(y) * width_ + x] = sky ? kSkyLuma : kGroundLuma;
      // Chroma is written once per 2x2 block, at the pixel where both coordinates are even.
      if ((x | y) % 2 == 0) {
        const size_t at = static_cast<size_t>(y / 2) * (width_ / 2) + x / 2;
        u[at] = sky ? kSkyU : kGroundU;
        v[at] = sky ? kSkyV : kGroundV;
      }
    }
  }
}

void TestPicture::DrawHeadingTape(double headingDegrees) {
  FillLuma(0, 0, width_, kTapeHeight, kTapeLuma);
  uint8_t* u = frame_.data() + static_cast<size_t>(width_) * height_;
  uint8_t* v = u + static_cast<size_t>(width_ / 2) * (height_ / 2);
  for (int y = 0; y < kTapeHeight / 2; ++y) {
    std::memset(u + static_cast<size_t>(y) * (width_ / 2), kNeutral, width_ / 2);
    std::memset(v + static_cast<size_t>(y) * (width_ / 2), kNeutral, width_ / 2);
  }
  const double halfSpan = width_ / 2.0 / kTapePixelsPerDegree;
  // Rounds down to a multiple of 10 so ticks sit on whole tens: heading 95 with a half span of 80
  // starts at 10 and runs to 170.
  const int first = static_cast<int>(std::floor((headingDegrees - halfSpan) / 10)) * 10;
  for (int mark = first; mark <= headingDegrees + halfSpan; mark += 10) {
    const int x =
        static_cast<int>(std::lround(width_ / 2.0 + (mark - headingDegrees) * kTapePixelsPerDegree));
    // Folds any mark, including a negative one, into 0..359: -30 shows as 330 and 370 as 10.
    const int shown = ((mark % 360) + 360) % 360;
    // Every 30 degrees gets a taller tick and a label; multiples of 90 take a letter from "NESW",
    // so 270 gives index 3.
    const bool major = shown % 30 == 0;
    FillLuma(x - 1, kTapeHeight - (major ? 14 : 8), 2, major ? 14 : 8, kInkLuma);
    if (!major) continue;
    char label[8];
    if (shown % 90 == 0)
      std::snprintf(label, sizeof label, "%c", "NESW"[shown / 90]);
    else
      std::snprintf(label, sizeof label, "%d", shown);
    // Each glyph at scale 2 takes 12 pixels, and the last one's 2-pixel gap is dropped, so "120"
    // is 34 wide and is centred on its tick.
    const int textWidth = static_cast<int>(std::strlen(label)) * 12 - 2;
    DrawText(label, x - textWidth / 2, 6, 2);
  }
  FillLuma(width_ / 2 - 1, kTapeHeight - 18, 2, 18, kSkyLuma);  // the lubber line, under the labels
}

void TestPicture::DrawText(const char* text, int x, int y, int scale) {
  // Each glyph cell advances 6 * scale pixels: five columns plus one blank.
  for (; *text != '\0'; ++text, x += 6 * scale) {
    const uint8_t* rows = GlyphRows(*text);
    if (rows == nullptr) continue;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (rows[row] & (0x10 >> col)) FillLuma(x + col * scale, y + row * scale, scale, scale, kInkLuma);
  }
}

// Clips to the frame; a rectangle wholly outside gives an empty range and writes nothing.
void TestPicture::FillLuma(int x, int y, int w, int h, uint8_t luma) {
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
  for (int row = y0; row < y1; ++row)
    if (x1 > x0) std::memset(frame_.data() + static_cast<size_t>(row) * width_ + x0, luma, x1 - x0);
}

}  // namespace ornix::sim
