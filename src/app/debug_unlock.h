#pragma once
// The hidden unlock of the Debug menu: a quick series of presses on the action buttons.

#include <cstdint>

namespace ornix {

class DebugUnlock {
 public:
  static constexpr uint8_t kSeriesLength = 5;
  static constexpr uint32_t kSeriesWindowMs = 900;

  // One press at tick `now`; true when it completes a series.
  bool Press(uint32_t now);

 private:
  uint8_t pressCount_ = 0;
  uint32_t firstPressTick_ = 0;
};

}  // namespace ornix
