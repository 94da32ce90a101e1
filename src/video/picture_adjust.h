#pragma once
// The pilot's picture adjustments (brightness, contrast, hue, saturation): what the renderer
// offers and how a trackbar holding "value x 100" is set up from it. Plain C++.

#include <optional>

namespace ornix {

// Flag values of the four adjustments.
enum class PictureAdjustment : int { Brightness = 1, Contrast = 2, Hue = 4, Saturation = 8 };

struct AdjustmentRange {
  float minimum = 0;
  float maximum = 0;
  float defaultValue = 0;
};

// The renderer's side: ranges to read and values to set. Without a running renderer, GetRange
// gives nothing and Set does nothing; a renderer that lacks an adjustment gives no range for it.
class PictureAdjuster {
 public:
  virtual ~PictureAdjuster() = default;
  virtual bool HasRenderer() = 0;
  virtual std::optional<AdjustmentRange> GetRange(PictureAdjustment adjustment) = 0;
  virtual void Set(PictureAdjustment adjustment, float value) = 0;
};

// A trackbar holding value x 100.
struct TrackbarSetup {
  int minimum = 0;
  int maximum = 0;
  int position = 0;
  int frequency = 0;  // tick spacing
  bool enabled = false;
};

// From the renderer's range: bounds and default times 100, ticks every twentieth of the range,
// all rounded to the nearest integer (ties to even). No range, or an empty one, disables it.
TrackbarSetup SetUpTrackbar(const std::optional<AdjustmentRange>& range);

}  // namespace ornix
