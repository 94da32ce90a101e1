#pragma once
// What the fuzzers share: a check that stops the run where a property fails, and the two decimal
// marks a pilot's locale may use.

#include <array>
#include <cstdlib>

#include "base/number_format.h"

namespace ornix::fuzz {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

inline constexpr std::array<NumberFormat, 2> kDecimalMarks{NumberFormat{'.', ':'}, NumberFormat{',', ':'}};

}  // namespace ornix::fuzz
