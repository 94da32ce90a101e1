/*
 * Checks the origin that centres a window of a given size on the main window's rectangle. Each
 * half-difference is truncated toward zero and then added to the main window's corner, and a
 * result below zero is raised to zero on each axis.
 */
#include "config/window_placement.h"

#include <gtest/gtest.h>

namespace ornix {
namespace {

TEST(CentredOn, HalvesRoundTowardZeroAndNothingGoesAboveOrLeftOfTheScreen) {
  struct Case {
    WindowRect main;
    int width, height;
    int left, top;
  };
  const Case cases[] = {
      {{100, 50, 780, 490}, 241, 350, 369, 120},  // (780 - 241) / 2 = 269.5 -> 269
      {{0, 0, 780, 490}, 241, 351, 269, 69},      // (490 - 351) / 2 = 69.5 -> 69
      {{10, 10, 200, 100}, 241, 350, 0, 0},       // larger than the main window near the corner
      {{300, 200, 200, 100}, 241, 351, 280, 75},  // -20.5 -> -20 and -125.5 -> -125 (toward zero)
  };
  for (const Case& c : cases) {
    const WindowOrigin origin = CentredOn(c.main, c.width, c.height);
    EXPECT_EQ(origin.left, c.left) << c.main.left << "," << c.width;
    EXPECT_EQ(origin.top, c.top) << c.main.top << "," << c.height;
  }
}

}  // namespace
}  // namespace ornix
