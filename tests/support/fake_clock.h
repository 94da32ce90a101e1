#pragma once
// A clock and a sleeper that a test drives by hand; sleeping advances the clock and is recorded.

#include <atomic>
#include <vector>

#include "base/clock.h"

namespace ornix::testing {

class FakeClock final : public Clock, public Sleeper {
 public:
  explicit FakeClock(uint32_t start = 0) : now_(start) {}
  uint32_t TickCount() const override { return now_; }
  TimeOfDay LocalTimeOfDay() const override { return timeOfDay; }
  void Sleep(uint32_t ms) override;

  void Advance(uint32_t ms) { now_ += ms; }
  void Set(uint32_t now) { now_ = now; }

  TimeOfDay timeOfDay{};
  std::vector<uint32_t> sleeps;  // every Sleep call, in order

 private:
  std::atomic<uint32_t> now_;
};

}  // namespace ornix::testing
