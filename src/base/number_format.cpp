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
    if (c == 'E' || c == 'e') break;
  }
  return false;
}

std::string FormatWithDot(double value, FloatFormat format, int precision, int digits) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  precision = std::max(1, std::min(precision, 18));
  digits = std::max(0, std::min(digits, 18));
  char buffer[512];
  if (format == FloatFormat::Fixed) {
    // Round to `precision` significant digits first; too many integer digits fall back to
    // scientific notation, as the locale's fixed format does.
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
    const double rounded = std::strtod(buffer, nullptr);
    const int exponent = value == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
    if (exponent + 1 > precision) {
      std::snprintf(buffer, sizeof buffer, "%.*E", precision - 1, value);
    } else {
      std::snprintf(buffer, sizeof buffer, "%.*f", digits, rounded);
    }
  } else {
    std::snprintf(buffer, sizeof buffer, "%.*G", precision, value);
  }
  std::string text = buffer;
  if (text.front() == '-' && !HasNonZeroDigit(text)) text.erase(0, 1);  // never "-0.0"
  return text;
}

template <typename Real>
std::optional<Real> ParseDecimalText(std::string_view input, const NumberFormat& format) {
  std::string text(Trim(input));
  const char separator = format.decimalSeparator;
  const char other = separator == ',' ? '.' : ',';
  if (auto pos = text.find(other); pos != std::string::npos && (separator == ',' || separator == '.'))
    text[pos] = separator;
  // The locale's conversion: only the user's separator is a decimal mark.
  if (separator != '.') {
    if (text.find('.') != std::string::npos) return std::nullopt;
    if (auto pos = text.find(separator); pos != std::string::npos) text[pos] = '.';
  }
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+' || digits == ".") return std::nullopt;
  Real value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

NumberFormat NumberFormat::FromLocale() {
  NumberFormat format;
  if (locale_t user = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, "", static_cast<locale_t>(0))) {
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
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
