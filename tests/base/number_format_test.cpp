/*
 * Pins the rules for number text. Parsing accepts a dot or a comma as the decimal mark under
 * either user setting. FormatFloatText, the text for the drone, always uses a dot, while
 * FormatFloatLocal uses the user's separator. Fixed formatting rounds halves away from zero.
 * Table-driven cases name the separator of the format they run under.
 */
#include "base/number_format.h"

#include <gtest/gtest.h>

namespace ornix {
namespace {

// Both formats share ':' as the time separator and differ only in the decimal mark.
const NumberFormat kDot{'.', ':'};
const NumberFormat kComma{',', ':'};

struct ParseCase {
  const char* text;
  char separator;
  std::optional<float> expected;
};

TEST(ParseFloatText, AcceptsEitherDecimalMarkWhateverTheLocale) {
  // A text is refused if it has more than one mark, mixes marks, has trailing junk, is empty or
  // has no digits; "nan" is refused as well.
  const ParseCase cases[] = {
      {"0.52", '.', 0.52f},
      {"0,52", '.', 0.52f},
      {"0.52", ',', 0.52f},
      {"0,52", ',', 0.52f},
      {"-1.5", ',', -1.5f},
      {"3000", '.', 3000.0f},
      {" 2.5 ", '.', 2.5f},
      {"2.0943952e-01", ',', 0.20943952f},
      {"+7", '.', 7.0f},
      {"", '.', std::nullopt},
      {"abc", '.', std::nullopt},
      {"1.2.3", '.', std::nullopt},
      {"1,2.3", ',', std::nullopt},
      {"1.5x", ',', std::nullopt},
      {"nan", '.', std::nullopt},
      {".", '.', std::nullopt},
  };
  for (const auto& c : cases) {
    const auto value = ParseFloatText(c.text, c.separator == '.' ? kDot : kComma);
    ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.text << " with '" << c.separator << "'";
    if (value) {
      EXPECT_FLOAT_EQ(*value, *c.expected) << c.text;
    }
  }
}

TEST(FormatFloatText, AlwaysSendsADotButLabelsUseTheUserSeparator) {
  EXPECT_EQ(FormatFloatText(0.25, FloatFormat::Fixed, 7, 2, kComma), "0.25");
  EXPECT_EQ(FormatFloatText(0.25, FloatFormat::Fixed, 7, 2, kDot), "0.25");
  EXPECT_EQ(FormatFloatLocal(1.234, FloatFormat::Fixed, 5, 1, kComma), "1,2");
  EXPECT_EQ(FormatFloatLocal(-2.5, FloatFormat::Fixed, 5, 1, kDot), "-2.5");
  EXPECT_EQ(FormatFloatLocal(158.7, FloatFormat::Fixed, 5, 0, kDot), "159");
  // -0.04 rounded to one decimal is expected without its minus sign.
  EXPECT_EQ(FormatFloatLocal(-0.04, FloatFormat::Fixed, 5, 1, kDot), "0.0");
  // With 5 as the third argument, 12345.67 keeps five significant digits, 12346, and then shows
  // its one decimal as 0.
  EXPECT_EQ(FormatFloatLocal(12345.67, FloatFormat::Fixed, 5, 1, kDot), "12346.0");
  EXPECT_EQ(FormatFloatLocal(0.5, FloatFormat::General, 15, 0, kComma), "0,5");
}

TEST(FormatFloatLocal, FixedRoundsTheDecimalDigitsWithHalvesAwayFromZero) {
  // 99999.5 rounds to 100000, which has six digits, so the expected text switches to exponent form
  // with five significant digits.
  const std::tuple<double, int, const char*> cases[] = {
      {0.5, 0, "1"},       {2.5, 0, "3"},         {-2.5, 0, "-3"},           {0.125, 2, "0.13"},
      {1.005, 2, "1.00"},  // 1.00499999999999989 in binary
      {9.996, 2, "10.00"}, {0.7f, 2, "0.70"},     {0.004, 2, "0.00"},        {0.005, 2, "0.01"},
      {0.0, 2, "0.00"},    {700.0f, 2, "700.00"}, {99999.5, 0, "1.0000E+05"}};
  for (const auto& [value, digits, expected] : cases)
    EXPECT_EQ(FormatFloatLocal(value, FloatFormat::Fixed, 5, digits, kDot), expected) << value;
}

}  // namespace
}  // namespace ornix
