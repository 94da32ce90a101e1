#pragma once
// Decimal numbers as the pilot's locale writes them, and as the drone reads them.

#include <optional>
#include <string>
#include <string_view>

namespace ornix {

// The user's separators, read from the locale once; tests construct their own.
struct NumberFormat {
  char decimalSeparator = '.';
  char timeSeparator = ':';

  static NumberFormat FromLocale();
};

// Decimal text to float, whatever decimal mark the text uses: the first "." or "," is taken as
// the decimal mark. Empty when the text is not a number.
std::optional<float> ParseFloatText(std::string_view text, const NumberFormat& format);
// The same rules in double precision, for values that keep 15 significant digits.
std::optional<double> ParseDoubleText(std::string_view text, const NumberFormat& format);

enum class FloatFormat { General, Fixed };

// Formats like the locale's float-to-text, then replaces the first "," by ".", so that numbers
// sent to the drone always use ".". `precision` is the count of significant digits; `digits`
// the count of decimals in fixed notation.
std::string FormatFloatText(double value, FloatFormat format, int precision, int digits,
                            const NumberFormat& numberFormat);

// The locale's own float-to-text (the user's decimal separator), as labels show numbers.
std::string FormatFloatLocal(double value, FloatFormat format, int precision, int digits,
                             const NumberFormat& numberFormat);

}  // namespace ornix
