#pragma once
// Time enters the core only through these interfaces, so a test can drive it.

#include <cstdint>

namespace ornix {

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// Millisecond tick counter in the style of GetTickCount: 32 bits, wraps after 49.7 days.
// Elapsed times are always unsigned 32-bit differences, so the wrap does no harm.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t TickCount() const = 0;
  virtual TimeOfDay LocalTimeOfDay() const = 0;
};

// Milliseconds elapsed from `since` to `now`, surviving the counter's wrap.
inline uint32_t TicksSince(uint32_t now, uint32_t since) { return now - since; }

class SystemClock final : public Clock {
 public:
  uint32_t TickCount() const override;
  TimeOfDay LocalTimeOfDay() const override;
};

}  // namespace ornix
