#pragma once
// The simulator's own camera picture, drawn in planar YUV 4:2:0 (I420): an artificial horizon
// tilted and shifted by the simulated attitude, a heading tape along the top and a frame counter,
// so that a moving, checkable picture reaches the ground station without a camera.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ornix::sim {

struct PictureState {
  double pitchRadians = 0;  // nose down negative: the horizon moves up
  double rollRadians = 0;   // right wing down positive: the horizon tilts the other way
  double headingDegrees = 0;
  uint32_t frameNumber = 0;
};

class TestPicture {
 public:
  TestPicture(int width, int height);  // even sizes

  // Draws the picture for `state`; the frame's bytes stay valid until the next Draw.
  const std::vector<uint8_t>& Draw(const PictureState& state);
  int width() const { return width_; }
  int height() const { return height_; }

  // Luma of the pixel at (x, y) of the last picture drawn.
  uint8_t LumaAt(int x, int y) const { return frame_[static_cast<size_t>(y) * width_ + x]; }

  static constexpr uint8_t kSkyLuma = 170, kGroundLuma = 80, kTapeLuma = 30, kInkLuma = 235;

 private:
  void DrawHorizon(const PictureState& state);
  void DrawHeadingTape(double headingDegrees);
  void DrawText(const char* text, int x, int y, int scale);
  void FillLuma(int x, int y, int w, int h, uint8_t luma);

  int width_, height_;
  std::vector<uint8_t> frame_;
};

}  // namespace ornix::sim
