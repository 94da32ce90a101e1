/*
 * These tests check the helpers that turn a control vector into drone command text and window
 * values. They cover float bit patterns, the PCMD_MAG line, the combined-yaw mix, the byte-wise
 * change test and bar positions. Each case is checked against an exact expected string or number.
 */
#include "input/control_vector.h"

#include <gtest/gtest.h>

namespace ornix {
namespace {

// The expected integers are the IEEE-754 single-precision bit patterns read as signed 32-bit
// values, so every negative float gives a negative integer.
TEST(ControlVector, FloatPatternsAreTheDronesNumbers) {
  EXPECT_EQ(FloatBits(0.5f), 1056964608);
  EXPECT_EQ(FloatBits(-0.5f), -1090519040);
  EXPECT_EQ(FloatBits(1.0f), 1065353216);
  EXPECT_EQ(FloatBits(-1.0f), -1082130432);
}

TEST(ControlVector, ProgressiveCommandNegatesPitchAndSetsTheFlag) {
  struct Case {
    TControlVector vector;
    bool noHover;
    const char* expected;
  };
  // The cases show the field order flag, roll, negated pitch, gaz, yaw, then two zeros. The flag
  // is 1 whenever pitch or roll is nonzero or noHover is set.
  const Case cases[] = {
      {{0, 0, 0.5f, 0}, false, "AT*PCMD_MAG=#,1,0,-1090519040,0,0,0,0"},
      {{0, 0, 0, 0}, false, "AT*PCMD_MAG=#,0,0,0,0,0,0,0"},
      {{0, 0, 0, 0}, true, "AT*PCMD_MAG=#,1,0,0,0,0,0,0"},
      // Gaz and yaw alone keep the drone hovering.
      {{1, -1, 0, 0}, false, "AT*PCMD_MAG=#,0,0,0,1065353216,-1082130432,0,0"},
      {{0, 0, -1, 0.5f}, false, "AT*PCMD_MAG=#,1,1056964608,1065353216,0,0,0,0"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressiveCommand(c.vector, c.noHover), c.expected);
}

// The vector order is gaz, yaw, pitch, roll. Yaw gains pitch times roll times mix/100, so 0.25 +
// 1·1·2 gives 3 with a mix of 200.
TEST(ControlVector, CombinedYawAddsTheScaledProductOfPitchAndRoll) {
  EXPECT_EQ(FloatBits(MixCombinedYaw({0, 0, 1, 1}, 100)), 1065353216);
  EXPECT_EQ(MixCombinedYaw({0, 0.25f, 0, 1}, 100), 0.25f);  // no pitch: yaw unchanged
  EXPECT_EQ(MixCombinedYaw({0, 1, 1, 1}, 200), 3.0f);       // not clamped
  EXPECT_EQ(MixCombinedYaw({0, 0, -1, 1}, 50), -0.5f);      // follows the sign of pitch
}

// Positive and negative zero compare equal as floats but differ in their sign bit.
TEST(ControlVector, ChangeTestIsByteWise) {
  EXPECT_TRUE(SameBytes({0, 0, 0, 0}, {0, 0, 0, 0}));
  EXPECT_FALSE(SameBytes({0, 0, 0, 0}, {0, -0.0f, 0, 0}));
}

// The value is scaled by 20 and negated, so 1.0 gives -20.
TEST(ControlVector, BarPositionsAreNegatedAndRoundHalfToEven) {
  EXPECT_EQ(BarPosition(1.0), -20);
  EXPECT_EQ(BarPosition(-0.5), 10);
  EXPECT_EQ(BarPosition(0.025), 0);   // -0.5 rounds to even 0
  EXPECT_EQ(BarPosition(0.075), -2);  // -1.5 rounds to even -2
}

}  // namespace
}  // namespace ornix
