/*
 * Tests the press series of DebugUnlock. kSeriesLength presses 100 ms apart unlock on the last
 * press and the next press starts over. A last press a full kSeriesWindowMs late does not unlock.
 * Tick arithmetic holds across the wrap of the 32-bit counter.
 */
#include "app/debug_unlock.h"

#include <gtest/gtest.h>

namespace ornix {
namespace {

TEST(DebugUnlock, AQuickSeriesUnlocksAndASlowOneDoesNot) {
  DebugUnlock quick;
  uint32_t now = 100000;
  for (int i = 1; i < DebugUnlock::kSeriesLength; ++i) EXPECT_FALSE(quick.Press(now += 100));
  EXPECT_TRUE(quick.Press(now += 100));
  EXPECT_FALSE(quick.Press(now += 100)) << "one press more starts a new series";

  DebugUnlock slow;
  now = 100000;
  for (int i = 1; i < DebugUnlock::kSeriesLength; ++i) slow.Press(now += 100);
  EXPECT_FALSE(slow.Press(now + DebugUnlock::kSeriesWindowMs)) << "the late press starts a new series";
}

TEST(DebugUnlock, SurvivesTheTickCounterWrap) {
  DebugUnlock unlock;
  // 0xFFFFFF00 is 256 ticks below the wrap, so with 60 ms per press the fifth press lands past
  // zero, at tick 44.
  uint32_t now = 0xFFFFFF00u;
  bool unlocked = false;
  for (int i = 0; i < DebugUnlock::kSeriesLength; ++i) unlocked = unlock.Press(now += 60);
  EXPECT_TRUE(unlocked);
}

}  // namespace
}  // namespace ornix
