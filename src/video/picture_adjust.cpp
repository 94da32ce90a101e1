/*
 * Turns a renderer's float adjustment range into integer trackbar settings, scaled by 100 and
 * rounded.
 */
#include "video/picture_adjust.h"

#include <cmath>

namespace ornix {

namespace {
int Round(double value) { return static_cast<int>(std::nearbyint(value)); }
}  // namespace

TrackbarSetup SetUpTrackbar(const std::optional<AdjustmentRange>& range) {
  TrackbarSetup setup;
  if (!range) return setup;
  setup.minimum = Round(range->minimum * 100.0);
  setup.maximum = Round(range->maximum * 100.0);
  if (setup.minimum == setup.maximum) {
    setup.position = setup.minimum;  // a trackbar cannot stand outside its range
    return setup;
  }
  setup.position = Round(range->defaultValue * 100.0);
  // A range of 0.0 to 2.0 becomes 0..200 with a tick every 10. A span of 10 gives 0.5, which
  // rounds to 0.
  setup.frequency = Round((setup.maximum - setup.minimum) / 20.0);
  setup.enabled = true;
  return setup;
}

}  // namespace ornix
