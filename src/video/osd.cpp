/*
 * Builds the panel's text lines in printf style, sizes the panel from one measured sample line,
 * and places it by percentage offsets. It also reads and writes the settings file, whose
 * recognised lines are handed to a callback one at a time.
 */
#include "video/osd.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ornix {

namespace {

std::string Printf(const char* format, auto... values) {
  char text[96];
  const int n = std::snprintf(text, sizeof text, format, values...);
  // snprintf returns the length it would have written. That length is cut to the buffer less its
  // terminator, and a negative result gives an empty string.
  return std::string(text, n > 0 ? std::min<size_t>(n, sizeof text - 1) : 0);
}

// Blanks in the settings file's sense: spaces and control characters.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

std::optional<int> ParseDecimal(std::string_view text) {
  // from_chars accepts no leading '+', so it is stripped here. "+-5" is refused, since the rest
  // alone would parse as -5.
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters ("12px") and values beyond int's range both fail here.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct KeyName {
  std::string_view prefix;
  OsdKey key;
};
// Tested in this order; the first prefix that matches wins.
constexpr KeyName kKeys[] = {{"Show=", OsdKey::Show},
                             {"FontSize=", OsdKey::FontSize},
                             {"Transparency=", OsdKey::Transparency},
                             {"XOffset=", OsdKey::XOffset},
                             {"YOffset=", OsdKey::YOffset}};

}  // namespace

std::string OsdFiguresText(int heading, int altitude, int vx, int vy) {
  // Heading 158, vx -66, vy -3 give "HDG  158", "Vx -66" and "Vy -03".
  return Printf("HDG %4.3d | ALT %3.3d | Vx %3.2d | Vy %3.2d", heading, altitude, vx, vy);
}

std::string OsdBatteryText(int battery) { return Printf("BAT %4.3d", battery); }

std::string OsdFlightTimeText(uint32_t elapsedMs) {
  // Minutes are not wrapped at 60: a long flight shows 61, 62, ...
  const uint32_t seconds = elapsedMs / 1000;
  // 3725000 ms is 3725 s, which shows as "Time:  62: 05".
  return Printf("Time: %3.2u:%3.2u", seconds / 60, seconds % 60);
}

OsdLines FormatOsdLines(int heading, int altitude, int vx, int vy, int battery, int wifi, bool controlEnabled,
                        uint32_t elapsedMs, std::string_view alert) {
  OsdLines lines;
  // Ends in blanks, as the line the panel is measured with does.
  lines.first = OsdFiguresText(heading, altitude, vx, vy) + "   ";
  lines.second = OsdBatteryText(battery) + Printf(" | WiFi %4.3d", wifi);
  if (!alert.empty()) lines.second.append("  ").append(alert);
  if (controlEnabled) lines.third = OsdFlightTimeText(elapsedMs);
  return lines;
}

OsdLayout LayOutOsd(int lineHeight, int textWidth) {
  OsdLayout layout;
  layout.lineHeight = lineHeight;
  layout.textWidth = textWidth;
  // textWidth 630 and lineHeight 35 give widthNorm 640/1280 = 0.5 and heightNorm 105/720. The
  // bitmap is then 640 x 105.
  layout.widthNorm = static_cast<float>(textWidth + 10) / kOsdLayoutWidth;
  layout.heightNorm = static_cast<float>(3 * lineHeight) / kOsdLayoutHeight;
  // Multiplying back and rounding recovers the integer sum despite float error.
  layout.bitmapWidth = static_cast<int>(std::nearbyint(layout.widthNorm * kOsdLayoutWidth));
  layout.bitmapHeight = static_cast<int>(std::nearbyint(layout.heightNorm * kOsdLayoutHeight));
  return layout;
}

OsdRect OsdDestination(const OsdLayout& layout, int xOffsetPercent, int yOffsetPercent) {
  OsdRect rect;
  // An offset of 25 puts the panel's left edge a quarter of the way across.
  rect.left = xOffsetPercent / 100.0f;
  rect.top = yOffsetPercent / 100.0f;
  rect.right = rect.left + layout.widthNorm;
  rect.bottom = rect.top + layout.heightNorm;
  return rect;
}

std::optional<std::string> ReadOsdSettingsText(std::string_view text,
                                               const std::function<void(const OsdSettingLine&)>& apply) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without '\n' is still read. In a CR LF file each line keeps its '\r', which Trim
    // strips from the value.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    for (const KeyName& key : kKeys) {
      // Lines matching no key, blank ones included, are skipped.
      if (!line.starts_with(key.prefix)) continue;
      const std::string_view value = Trim(line.substr(key.prefix.size()));
      OsdSettingLine setting{key.key};
      if (key.key == OsdKey::Show) {
        // Only a trimmed "1" shows the panel; "true" or "2" hide it.
        setting.show = value == "1";
      } else {
        const std::optional<int> number = ParseDecimal(value);
        // Returns before `apply`, so the lines above this one stay applied.
        if (!number) return "'" + std::string(value) + "' is not a valid integer value";
        setting.value = *number;
      }
      apply(setting);
      break;
    }
  }
  return std::nullopt;
}

std::string WriteOsdSettingsText(const OsdSettings& settings) {
  // The keys follow kKeys' order, and ReadOsdSettingsText gives these values back.
  return "Show=" + std::to_string(settings.show ? 1 : 0) + "\r\n" +
         "FontSize=" + std::to_string(settings.fontSize) + "\r\n" +
         "Transparency=" + std::to_string(settings.transparency) + "\r\n" +
         "XOffset=" + std::to_string(settings.xOffset) + "\r\n" +
         "YOffset=" + std::to_string(settings.yOffset) + "\r\n";
}

}  // namespace ornix
