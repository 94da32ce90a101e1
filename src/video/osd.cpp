#include "video/osd.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ornix {

namespace {

std::string Printf(const char* format, auto... values) {
  char text[96];
  const int n = std::snprintf(text, sizeof text, format, values...);
  return std::string(text, n > 0 ? std::min<size_t>(n, sizeof text - 1) : 0);
}

// Blanks in the settings file's sense: spaces and control characters.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

std::optional<int> ParseDecimal(std::string_view text) {
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct KeyName {
  std::string_view Prefix;
  OsdKey Key;
};
// Tested in this order; the first prefix that matches wins.
constexpr KeyName kKeys[] = {{"Show=", OsdKey::Show},
                             {"FontSize=", OsdKey::FontSize},
                             {"Transparency=", OsdKey::Transparency},
                             {"XOffset=", OsdKey::XOffset},
                             {"YOffset=", OsdKey::YOffset}};

}  // namespace

std::string OsdFiguresText(int heading, int altitude, int vx, int vy) {
  return Printf("HDG %4.3d | ALT %3.3d | Vx %3.2d | Vy %3.2d", heading, altitude, vx, vy);
}

std::string OsdBatteryText(int battery) { return Printf("BAT %4.3d", battery); }

std::string OsdFlightTimeText(uint32_t elapsedMs) {
  // Minutes are not wrapped at 60: a long flight shows 61, 62, ...
  const uint32_t seconds = elapsedMs / 1000;
  return Printf("Time: %3.2u:%3.2u", seconds / 60, seconds % 60);
}

OsdLines FormatOsdLines(int heading, int altitude, int vx, int vy, int battery, int wifi, bool controlEnabled,
                        uint32_t elapsedMs, std::string_view alert) {
  OsdLines lines;
  // Ends in blanks, as the line the panel is measured with does.
  lines.First = OsdFiguresText(heading, altitude, vx, vy) + "   ";
  lines.Second = OsdBatteryText(battery) + Printf(" | WiFi %4.3d", wifi);
  if (!alert.empty()) lines.Second.append("  ").append(alert);
  if (controlEnabled) lines.Third = OsdFlightTimeText(elapsedMs);
  return lines;
}

OsdLayout LayOutOsd(int lineHeight, int textWidth) {
  OsdLayout layout;
  layout.LineHeight = lineHeight;
  layout.TextWidth = textWidth;
  layout.WidthNorm = static_cast<float>(textWidth + 10) / kOsdLayoutWidth;
  layout.HeightNorm = static_cast<float>(3 * lineHeight) / kOsdLayoutHeight;
  layout.BitmapWidth = static_cast<int>(std::nearbyint(layout.WidthNorm * kOsdLayoutWidth));
  layout.BitmapHeight = static_cast<int>(std::nearbyint(layout.HeightNorm * kOsdLayoutHeight));
  return layout;
}

OsdRect OsdDestination(const OsdLayout& layout, int xOffsetPercent, int yOffsetPercent) {
  OsdRect rect;
  rect.Left = xOffsetPercent / 100.0f;
  rect.Top = yOffsetPercent / 100.0f;
  rect.Right = rect.Left + layout.WidthNorm;
  rect.Bottom = rect.Top + layout.HeightNorm;
  return rect;
}

std::optional<std::string> ReadOsdSettingsText(std::string_view text,
                                               const std::function<void(const OsdSettingLine&)>& apply) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    for (const KeyName& key : kKeys) {
      if (!line.starts_with(key.Prefix)) continue;
      const std::string_view value = Trim(line.substr(key.Prefix.size()));
      OsdSettingLine setting{key.Key};
      if (key.Key == OsdKey::Show) {
        setting.Show = value == "1";
      } else {
        const std::optional<int> number = ParseDecimal(value);
        if (!number) return "'" + std::string(value) + "' is not a valid integer value";
        setting.Value = *number;
      }
      apply(setting);
      break;
    }
  }
  return std::nullopt;
}

std::string WriteOsdSettingsText(const OsdSettings& settings) {
  return "Show=" + std::to_string(settings.Show ? 1 : 0) + "\r\n" +
         "FontSize=" + std::to_string(settings.FontSize) + "\r\n" +
         "Transparency=" + std::to_string(settings.Transparency) + "\r\n" +
         "XOffset=" + std::to_string(settings.XOffset) + "\r\n" +
         "YOffset=" + std::to_string(settings.YOffset) + "\r\n";
}

}  // namespace ornix
