/*
 * Reads the system clocks: a monotonic millisecond counter cut to 32 bits, and the local date and
 * time of day from the wall clock.
 */
#include "base/clock.h"

#include <ctime>

namespace ornix {

uint32_t SystemClock::TickCount() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Cutting to 32 bits makes the counter wrap, so callers take unsigned differences.
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

DateTime SystemClock::LocalDateTime() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ts.tv_nsec / 1000000)}};
}

}  // namespace ornix
