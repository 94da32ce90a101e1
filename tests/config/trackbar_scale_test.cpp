/*
 * Checks the arithmetic behind the settings trackbars. Values round half to even and are clamped
 * to int. A shown value and its range become positions in hundredths, with tick spacing spread
 * over a given count. Labels are whole numbers for TI-named trackbars and two decimals with the
 * locale's mark otherwise. Every function here is pure, and the cases trace the numbers the
 * settings windows show.
 */
#include "config/trackbar_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ornix {
namespace {

const NumberFormat kDot{'.', ':'};
const NumberFormat kComma{',', ':'};

TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour) {
  const std::pair<double, int> cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},       {-0.5, 0},
                                          {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {69.99999, 70}, {-2.6, -3}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

TEST(RoundHalfEven, KeepsAnyFloatOfADumpWithinAnInteger) {
  // Values beyond int clamp to its limits, and NaN gives 0, so any float from a dump can be scaled
  // without overflow.
  EXPECT_EQ(RoundHalfEven(3.4e38 * 100), std::numeric_limits<int>::max());
  EXPECT_EQ(RoundHalfEven(-3.4e38 * 100), std::numeric_limits<int>::min());
  EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
}

TEST(TrackbarSettingFor, ScalesTheShownValueToPositionsOfAHundredth) {
  // Altitude 3000 mm shown in metres; single floats that sit just below the decimal value.
  const TrackbarSetting altitude = TrackbarSettingFor(100, 0.5f, 3000 / 1000.0f, 10);
  EXPECT_EQ(altitude.maximum, 10000);
  EXPECT_EQ(altitude.minimum, 50);
  EXPECT_EQ(altitude.tickSpacing, 995);  // 9950 / 10 = 995
  EXPECT_EQ(altitude.position, 300);
  EXPECT_EQ(TrackbarSettingFor(2.0f, 0.2f, 700 / 1000.0f, 10).position, 70);
  EXPECT_EQ(TrackbarSettingFor(0.52f, 0, 0.52f, 10).maximum, 52);
  // (52 − 0) / 10 = 5.2, truncated to 5.
  EXPECT_EQ(TrackbarSettingFor(0.52f, 0, 0.52f, 10).tickSpacing, 5);  // 5.2
  // 1.7453293 × 100 = 174.53, which rounds to 175.
  EXPECT_EQ(TrackbarSettingFor(6.11f, 0.7f, 1.7453293f, 10).position, 175);
  // The trackbar clamps: the setting keeps the value given.
  EXPECT_EQ(TrackbarSettingFor(100, 0.5f, 200, 10).position, 20000);
  // Bit rates: 15 ticks over 250 to 4000.
  EXPECT_EQ(TrackbarSettingFor(4000, 250, 1000, 15).tickSpacing, 25000);
}

TEST(TrackbarLabel, WholeNumbersForTIAndTwoDecimalsWithTheLocaleMarkOtherwise) {
  struct Case {
    double value;
    const char* trackbar;
    const NumberFormat& format;
    const char* expected;
  };
  const Case cases[] = {
      {0.5, "TIaltitude_max", kDot, "1"},  // decimal rounding: halves away from zero
      {2.5, "TIaltitude_max", kDot, "3"},
      {100, "TIaltitude_max", kDot, "100"},
      {3, "TIaltitude_max", kComma, "3"},
      {200, "TIaltitude_max", kDot, "200"},
      {0.0, "TFeuler_angle_max", kDot, "0.00"},
      {0.52f, "TFeuler_angle_max", kComma, "0,52"},
      {0.2f, "TFcontrol_vz_max", kDot, "0.20"},
      {0.7f, "TFcontrol_vz_max", kComma, "0,70"},
      {6.11f, "TFcontrol_yaw", kDot, "6.11"},
      {1.005, "TFcontrol_yaw", kDot, "1.00"},  // 1.00499999999999989 in binary
      {0.125, "TFcontrol_yaw", kDot, "0.13"},
      {4000, "TImax_bitrate", kDot, "4000"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrackbarLabel(c.value, c.trackbar, c.format), c.expected) << c.value;
  // The two-letter prefix is dropped from the name.
  EXPECT_EQ(TrackbarSuffix("TIaltitude_max"), "altitude_max");
}

}  // namespace
}  // namespace ornix
