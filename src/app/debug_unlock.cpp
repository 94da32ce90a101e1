/*
 * Counts presses against a window opened by the first one; the fifth quick press completes a
 * series.
 */
#include "app/debug_unlock.h"

#include "base/clock.h"

namespace ornix {

bool DebugUnlock::Press(uint32_t now) {
  ++pressCount_;
  // The sixth press, or any press more than kSeriesWindowMs after the series began, starts a new
  // series with itself as the first press. The very first press also passes through here, since
  // firstPressTick_ starts at 0.
  if (pressCount_ > kSeriesLength || TicksSince(now, firstPressTick_) > kSeriesWindowMs) {
    pressCount_ = 1;
    firstPressTick_ = now;
  }
  return pressCount_ == kSeriesLength;
}

}  // namespace ornix
