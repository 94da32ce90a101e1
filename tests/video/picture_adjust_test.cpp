#include "video/picture_adjust.h"

#include <gtest/gtest.h>

namespace ornix {
namespace {

TEST(PictureTrackbar, SetUpFromTheRendererRangeTimesHundred) {
  struct Case {
    std::optional<AdjustmentRange> range;
    TrackbarSetup expected;
  };
  const Case cases[] = {
      // videobalance's brightness and contrast
      {AdjustmentRange{-1, 1, 0}, {-100, 100, 0, 10, true}},
      {AdjustmentRange{0, 2, 1}, {0, 200, 100, 10, true}},
      // rounding is to the nearest integer, ties to even: 12.5 -> 12, 62.5 -> 62, (62 - 12) / 20 = 2.5 -> 2
      {AdjustmentRange{0.125f, 0.625f, 0.2f}, {12, 62, 20, 2, true}},
      // an adjustment the renderer cannot change, and one it does not have
      {AdjustmentRange{0.5f, 0.5f, 0.5f}, {50, 50, 50, 0, false}},
      {std::nullopt, {0, 0, 0, 0, false}},
  };
  for (const Case& c : cases) {
    const TrackbarSetup setup = SetUpTrackbar(c.range);
    EXPECT_EQ(setup.minimum, c.expected.minimum);
    EXPECT_EQ(setup.maximum, c.expected.maximum);
    EXPECT_EQ(setup.position, c.expected.position);
    EXPECT_EQ(setup.frequency, c.expected.frequency);
    EXPECT_EQ(setup.enabled, c.expected.enabled);
  }
}

}  // namespace
}  // namespace ornix
