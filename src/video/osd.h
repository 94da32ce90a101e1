#pragma once
// The flight-data panel drawn over the picture: its three text lines, its size relative to the
// picture, and its settings file. Plain C++; the drawing itself is done by the display window.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ornix {

// The line the panel is measured with: the widest the first line normally gets.
inline constexpr std::string_view kOsdSampleLine = "HDG 158 | ALT 195 | Vx -66 | Vy -03   ";

// The panel is laid out as if the picture were this size, then scaled with the picture.
inline constexpr int kOsdLayoutWidth = 1280;
inline constexpr int kOsdLayoutHeight = 720;

// What the panel says beside the battery while the battery is low.
inline constexpr std::string_view kOsdLowBattery = "LOW BATTERY";

struct OsdLines {
  std::string first;   // heading, altitude and the two speeds
  std::string second;  // battery and Wi-Fi quality, then the alert if any
  std::string third;   // flight time while control is on, empty otherwise
  bool operator==(const OsdLines&) const = default;
};

// The panel's pieces, which a recording's subtitles show too. Formats with C's "%4.3d" style: the
// precision is the minimum count of digits (zero-filled, the sign in front of them), the width the
// minimum field (space-filled on the left).
std::string OsdFiguresText(int heading, int altitude, int vx, int vy);  // "HDG  158 | ALT 195 | ..."
std::string OsdBatteryText(int battery);                                // "BAT  080"
std::string OsdFlightTimeText(uint32_t elapsedMs);                      // "Time:  01: 05"

// The three lines, of the pieces above and the Wi-Fi quality in the same style.
// `alert`, when not empty, follows the second line after two blanks.
OsdLines FormatOsdLines(int heading, int altitude, int vx, int vy, int battery, int wifi, bool controlEnabled,
                        uint32_t elapsedMs, std::string_view alert = {});

// Panel size from the measured sample line, as fractions of the layout picture.
struct OsdLayout {
  int lineHeight = 0;
  int textWidth = 0;
  float widthNorm = 0;   // (text width + 10) / 1280
  float heightNorm = 0;  // 3 line heights / 720
  int bitmapWidth = 0;   // the panel's own pixels: widthNorm x 1280, rounded
  int bitmapHeight = 0;  // heightNorm x 720, rounded
};
OsdLayout LayOutOsd(int lineHeight, int textWidth);

// Where the panel goes, as fractions of the picture (left, top, right, bottom).
struct OsdRect {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const OsdRect&) const = default;
};
OsdRect OsdDestination(const OsdLayout& layout, int xOffsetPercent, int yOffsetPercent);

// The panel's persistent settings ("onscreendisp.ini").
struct OsdSettings {
  bool show = false;
  int fontSize = 30;
  int transparency = 50;
  int xOffset = 0;
  int yOffset = 0;
};

// Ranges of the window's controls; a value read from the file is clamped to them.
inline constexpr int kOsdFontSizeMin = 1;
inline constexpr int kOsdFontSizeMax = 200;
inline constexpr int kOsdTransparencyMin = 5;
inline constexpr int kOsdTransparencyMax = 100;
inline constexpr int kOsdOffsetMin = 0;
inline constexpr int kOsdOffsetMax = 100;

// One recognised line of the settings file, in file order.
enum class OsdKey { Show, FontSize, Transparency, XOffset, YOffset };
struct OsdSettingLine {
  OsdKey key;
  bool show = false;  // for OsdKey::Show
  int value = 0;      // for the numeric keys, as written (clamping is the control's business)
};

// Reads the settings file's text line by line. `apply` is called for each recognised line in
// order; the first value that is not a decimal integer stops the reading and its message is
// returned (the lines before it have been applied).
std::optional<std::string> ReadOsdSettingsText(std::string_view text,
                                               const std::function<void(const OsdSettingLine&)>& apply);

// The file's text: five CR LF lines in a fixed order.
std::string WriteOsdSettingsText(const OsdSettings& settings);

}  // namespace ornix
