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

struct DateTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  TimeOfDay time;
};

// Millisecond tick counter in the style of GetTickCount: 32 bits, wraps after 49.7 days.
// Elapsed times are always unsigned 32-bit differences, so the wrap does no harm.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t TickCount() const = 0;
  // The local date and time of day, read at once: a date and a time read apart straddle midnight.
  virtual DateTime LocalDateTime() const = 0;
  TimeOfDay LocalTimeOfDay() const { return LocalDateTime().time; }
};

// Milliseconds elapsed from `since` to `now`, surviving the counter's wrap.
inline uint32_t TicksSince(uint32_t now, uint32_t since) { return now - since; }

class SystemClock final : public Clock {
 public:
  uint32_t TickCount() const override;
  DateTime LocalDateTime() const override;
};

}  // namespace ornix
