#include "video/picture_adjust.h"

#include <cmath>

namespace ornix {

namespace {
int Round(double value) { return static_cast<int>(std::nearbyint(value)); }
}  // namespace

TrackbarSetup SetUpTrackbar(const std::optional<AdjustmentRange>& range) {
  TrackbarSetup setup;
  if (!range) return setup;
  setup.Minimum = Round(range->Minimum * 100.0);
  setup.Maximum = Round(range->Maximum * 100.0);
  if (setup.Minimum == setup.Maximum) {
    setup.Position = setup.Minimum;  // a trackbar cannot stand outside its range
    return setup;
  }
  setup.Position = Round(range->Default * 100.0);
  setup.Frequency = Round((setup.Maximum - setup.Minimum) / 20.0);
  setup.Enabled = true;
  return setup;
}

}  // namespace ornix
