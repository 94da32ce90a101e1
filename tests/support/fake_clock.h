#pragma once
// A clock that a test drives by hand, and the timer adapter's part played on it.

#include <atomic>
#include <cstdint>

#include "base/clock.h"
#include "base/tick_service.h"

namespace ornix::testing {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(uint32_t start = 0) : now_(start) {}
  uint32_t TickCount() const override { return now_; }
  DateTime LocalDateTime() const override { return localTime; }

  void Advance(uint32_t ms) { now_ += ms; }
  void Set(uint32_t now) { now_ = now; }

  DateTime localTime{};

 private:
  std::atomic<uint32_t> now_;
};

// Runs `service` for `ms` of `clock` as the program's timer adapter does: at once, then at each
// time it asks for, never earlier. The clock ends `ms` later.
void RunService(TickService& service, FakeClock& clock, uint32_t ms);

}  // namespace ornix::testing
