#pragma once
// The settings windows' trackbars: integer positions that hold the shown value times 100, and the
// texts of their three labels.

#include <string>
#include <string_view>

#include "base/number_format.h"

namespace ornix {

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4), as trackbar positions round.
int RoundHalfEven(double value);

// A trackbar named with prefix "TI" shows whole numbers; any other prefix ("TF") two decimals.
int TrackbarDecimals(std::string_view trackbarName);

// The labels' suffix: the trackbar's name without its two-letter prefix ("TIaltitude_max" ->
// "altitude_max"; its labels are "LMin", "LPos" and "LMax" followed by it).
std::string_view TrackbarSuffix(std::string_view trackbarName);

// A label's number: fixed-point with the trackbar's decimals, at most five significant digits,
// the user's decimal mark, rounded on the decimal digits with halves away from zero.
std::string TrackbarLabel(double value, std::string_view trackbarName, const NumberFormat& format);

// What a trackbar is set to, in positions: its range, tick spacing and position. The trackbar
// itself keeps the position within the range.
struct TrackbarSetting {
  int maximum = 0;
  int minimum = 0;
  int tickSpacing = 0;
  int position = 0;
};

// `maximum`, `minimum` and `position` in the shown unit; ticks divide the range into `tickCount`.
TrackbarSetting TrackbarSettingFor(float maximum, float minimum, float position, int tickCount);

}  // namespace ornix
