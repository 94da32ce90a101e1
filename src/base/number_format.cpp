/*
 * Converts between numbers and decimal text with the user's separator. Parsing trims blanks, takes
 * "." or "," as the mark, and rejects leftover text or non-finite results. Formatting builds text
 * with ".", then puts in the locale's separator. Fixed notation is rounded by hand on 18
 * significant digits, so halves go away from zero.
 */
#include "base/number_format.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ornix {
namespace {

std::string_view Trim(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// "%H:%M:%S" -> ':'; the first character between two conversions is the separator.
char TimeSeparatorOf(const char* timeFormat) {
  // Skips each "%" with the letter after it; the first other character is the separator, and ":"
  // is used when there is none or the format is null.
  for (const char* p = timeFormat; p && *p; ++p) {
    if (*p == '%') {
      if (p[1] != '\0') ++p;
      continue;
    }
    return *p;
  }
  return ':';
}

bool HasNonZeroDigit(const std::string& text) {
  for (char c : text) {
    if (c >= '1' && c <= '9') return true;
    // Exponent digits do not count, so a zero in scientific form still loses its minus sign.
    if (c == 'E' || c == 'e') break;
  }
  return false;
}

// Fixed-point text rounded as the locale's float-to-text does: on the value's decimal digits, to
// `precision` significant digits or `digits` decimals, whichever comes first, halves away from
// zero (0.5 without decimals is "1", not the "0" of binary round-half-even).
std::string FormatFixed(double value, int precision, int digits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17e", std::fabs(value));  // 18 significant digits
  const std::string text = buffer;
  std::string mantissa = text.substr(0, 1) + text.substr(2, 17);
  int exponent = std::atoi(text.c_str() + text.find('e') + 1);  // value = d.ddd x 10^exponent
  // Keeps the precision, or fewer digits when the decimals run out: 123.456 with 2 decimals has
  // exponent 2, keeps 5 digits and rounds "12345" up to "12346".
  const int kept = std::min(precision, exponent + 1 + digits);
  // 0.05 with no decimals keeps -1 digits and becomes "0"; 0.5 keeps 0 but its first digit is 5,
  // so it rounds up below to "1".
  if (kept < 0 || (kept == 0 && mantissa[0] < '5')) {
    mantissa = "0";
    exponent = 0;
  } else {
    // Round the decimal digits half away from zero; a carry may add a leading digit.
    const bool up = static_cast<size_t>(kept) < mantissa.size() && mantissa[kept] >= '5';
    mantissa.resize(static_cast<size_t>(kept));
    int i = kept - 1;
    // Trailing 9s carry: 9.96 with one decimal keeps "99", carries to "00", gains a leading "1"
    // and exponent 1, giving "10.0".
    for (; up && i >= 0 && mantissa[i] == '9'; --i) mantissa[i] = '0';
    if (up && i >= 0) ++mantissa[i];
    if (up && i < 0) {
      mantissa.insert(0, "1");
      ++exponent;
    }
    if (mantissa.empty()) mantissa = "0";
  }
  // For example, 1234567 with precision 6 needs 7 integer digits and prints as 1.23457E+06.
  if (exponent + 1 > precision) {
    // Too many integer digits for the precision: the locale's fixed format falls back to
    // scientific notation.
    std::snprintf(buffer, sizeof buffer, "%.*E", precision - 1, value);
    return buffer;
  }
  // Place the digits around the decimal point: mantissa[0] has weight 10^exponent.
  std::string integer;
  std::string fraction;
  // From the highest integer weight, at least the units, down to the last decimal; positions past
  // the kept digits read as "0". 0.05 with 2 decimals has mantissa "5" at exponent -2, giving "0"
  // and "05".
  for (int weight = std::max(exponent, 0); weight >= -digits; --weight) {
    const int index = exponent - weight;
    const char digit = index >= 0 && static_cast<size_t>(index) < mantissa.size() ? mantissa[index] : '0';
    (weight >= 0 ? integer : fraction) += digit;
  }
  std::string result = std::signbit(value) ? "-" : "";
  result += integer;
  if (digits > 0) result += "." + fraction;
  return result;
}

std::string FormatWithDot(double value, FloatFormat format, int precision, int digits) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  precision = std::max(1, std::min(precision, 18));
  digits = std::max(0, std::min(digits, 18));
  std::string text;
  if (format == FloatFormat::Fixed) {
    text = FormatFixed(value, precision, digits);
  } else {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*G", precision, value);
    text = buffer;
  }
  if (text.front() == '-' && !HasNonZeroDigit(text)) text.erase(0, 1);  // never "-0.0"
  return text;
}

template <typename Real>
std::optional<Real> ParseDecimalText(std::string_view input, const NumberFormat& format) {
  std::string text(Trim(input));
  const char separator = format.decimalSeparator;
  const char other = separator == ',' ? '.' : ',';
  // Only the first mark of the other kind becomes the user's separator, so "1.5" parses under ",";
  // a second one stays and the text fails.
  if (auto pos = text.find(other); pos != std::string::npos && (separator == ',' || separator == '.'))
    text[pos] = separator;
  // The locale's conversion: only the user's separator is a decimal mark.
  if (separator != '.') {
    // With a separator other than ".", any "." left over is rejected: under ",", "1.2.3" becomes
    // "1,2.3" and fails here.
    if (text.find('.') != std::string::npos) return std::nullopt;
    if (auto pos = text.find(separator); pos != std::string::npos) text[pos] = '.';
  }
  std::string_view digits = text;
  // from_chars takes no "+", so one is stripped here; a second sign, a lone "." or empty text is
  // rejected.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+' || digits == ".") return std::nullopt;
  Real value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be used. Out-of-range values and spelled-out infinity or NaN are rejected.
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

NumberFormat NumberFormat::FromLocale() {
  NumberFormat format;
  // Reads the environment's locale without changing the process locale; if it cannot be made, "."
  // and ":" stay.
  if (locale_t user = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, "", static_cast<locale_t>(0))) {
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    // Only a one-character radix is taken.
    if (radix && radix[0] != '\0' && radix[1] == '\0') format.decimalSeparator = radix[0];
    format.timeSeparator = TimeSeparatorOf(nl_langinfo_l(T_FMT, user));
    freelocale(user);
  }
  return format;
}

std::optional<float> ParseFloatText(std::string_view text, const NumberFormat& format) {
  return ParseDecimalText<float>(text, format);
}

std::optional<double> ParseDoubleText(std::string_view text, const NumberFormat& format) {
  return ParseDecimalText<double>(text, format);
}

std::string FormatFloatLocal(double value, FloatFormat format, int precision, int digits,
                             const NumberFormat& numberFormat) {
  std::string text = FormatWithDot(value, format, precision, digits);
  if (auto pos = text.find('.'); pos != std::string::npos) text[pos] = numberFormat.decimalSeparator;
  return text;
}

std::string FormatFloatText(double value, FloatFormat format, int precision, int digits,
                            const NumberFormat& numberFormat) {
  std::string text = FormatFloatLocal(value, format, precision, digits, numberFormat);
  if (auto pos = text.find(','); pos != std::string::npos) text[pos] = '.';
  return text;
}

}  // namespace ornix
