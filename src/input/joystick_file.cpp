/*
 * Turns JoystickSettings into the joystick file's text and back. JoystickFileText writes the
 * eleven lines in the order ReadLine recognises them, and SaveJoystickFile hands that text to
 * WriteFileAtomically. LoadJoystickFile reads the whole file into memory for ReadJoystickText,
 * which splits it into lines for ReadLine. A bad number is thrown as a ConversionError, and
 * ReadJoystickText catches it and returns its message. KeyboardFlyingSettings builds the starting
 * bindings, and InstallDefaultJoystickFile writes them only where no file exists yet.
 */
#include "input/joystick_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/atomic_file.h"
#include "input/flight_actions.h"

namespace ornix {
namespace {

// The sign position, one digit, 14 decimals and a four-digit exponent: " 6.55350000000000E+0004".
std::string RealForm(double value) {
  // The mantissa is formatted from the absolute value, so the sign can be put in front by hand,
  // with a blank standing for plus.
  char mantissa[64];
  std::snprintf(mantissa, sizeof mantissa, "%.14E", std::fabs(value));
  std::string text(mantissa);
  const size_t e = text.find('E');
  // %E prints at least two exponent digits, so the exponent is read back and rewritten with four.
  // For example, 65535 gives "6.55350000000000E+04", exponent 4 and tail "E+0004"; -0.5 gives
  // "-5.00000000000000E-0001".
  const int exponent = std::atoi(text.c_str() + e + 1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return (value < 0 ? "-" : " ") + text.substr(0, e) + tail;
}

template <typename T, size_t N>
std::string JoinIntegers(const std::array<T, N>& values) {
  std::string text;
  // The cast to int64_t makes byte-sized elements print as numbers rather than characters: an
  // AxisSign of -1 prints "-1", and an AxisKeys entry of 87 prints "87".
  for (size_t i = 0; i < N; ++i) text += (i ? ";" : "") + std::to_string(static_cast<int64_t>(values[i]));
  return text;
}

template <size_t N>
std::string JoinReals(const std::array<double, N>& values) {
  std::string text;
  for (size_t i = 0; i < N; ++i) text += (i ? ";" : "") + RealForm(values[i]);
  return text;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

struct ConversionError {
  std::string message;
};

int32_t ToInteger(std::string_view raw) {
  const std::string_view text = TrimBlanks(raw);
  std::string_view digits = text;
  // std::from_chars does not accept a leading "+", so one is dropped here; a "+" followed by
  // nothing still fails as empty.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A value too large for int32_t fails through error, and trailing text such as "12x" fails
  // through end. An empty item fails too, which is how a short list reports itself.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    throw ConversionError{"'" + std::string(text) + "' is not a valid integer value"};
  return value;
}

double ToReal(std::string_view raw, const NumberFormat& format) {
  const std::string_view text = TrimBlanks(raw);
  if (const std::optional<double> value = ParseDoubleText(text, format)) return *value;
  throw ConversionError{"'" + std::string(text) + "' is not a valid floating point value"};
}

// Each value is taken up to its ";" and stored at once, so a short list leaves the values read
// before the error in place.
template <typename T, size_t N, typename Convert>
void ReadList(std::string_view values, std::array<T, N>& field, Convert convert) {
  // The appended ";" gives the last item a terminator. Once the text runs out, find gives npos,
  // the item is empty and its conversion throws. For example, "1;2" for four elements stores 1 and
  // 2, then fails on the third. Items beyond N are ignored.
  std::string rest = std::string(values) + ";";
  for (size_t i = 0; i < N; ++i) {
    const size_t end = rest.find(';');
    const std::string_view item =
        end == std::string::npos ? std::string_view() : std::string_view(rest).substr(0, end);
    field[i] = convert(item);
    rest.erase(0, end == std::string::npos ? rest.size() : end + 1);
  }
}

// Integers keep the low bits that fit the field, as a byte field stores "-1" as 255.
template <typename T>
T Narrow(int32_t value) {
  // The conversion is modular: "-1" as uint8_t is 255, "300" is 44, and "255" as int8_t is -1.
  return static_cast<T>(value);
}

// Keys are matched as a case-sensitive prefix at the very start of the line; a blank before the
// key makes the line unknown, and it is ignored.
bool StartsWith(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

void ReadLine(std::string_view line, JoystickSettings& s, const NumberFormat& format) {
  const auto after = [&](std::string_view key) { return line.substr(key.size()); };
  const auto real = [&](std::string_view item) { return ToReal(item, format); };
  if (StartsWith(line, "Precision=")) {
    s.Precision = ToInteger(after("Precision="));
  } else if (StartsWith(line, "ReleaseTime=")) {
    s.ReleaseTime = ToInteger(after("ReleaseTime="));
  } else if (StartsWith(line, "OrnAxis=")) {
    ReadList(after("OrnAxis="), s.OrnAxis, [](std::string_view v) { return Narrow<uint8_t>(ToInteger(v)); });
  } else if (StartsWith(line, "AxisSign=")) {
    ReadList(after("AxisSign="), s.AxisSign, [](std::string_view v) { return Narrow<int8_t>(ToInteger(v)); });
  } else if (StartsWith(line, "AxisKeys=")) {
    ReadList(after("AxisKeys="), s.AxisKeys,
             [](std::string_view v) { return Narrow<uint8_t>(ToInteger(v)); });
  } else if (StartsWith(line, "BtnKeys=")) {
    ReadList(after("BtnKeys="), s.BtnKeys, ToInteger);
  } else if (StartsWith(line, "AxisMax=")) {
    ReadList(after("AxisMax="), s.AxisMax, real);
  } else if (StartsWith(line, "AxisMin=")) {
    ReadList(after("AxisMin="), s.AxisMin, real);
  } else if (StartsWith(line, "AxisZero=")) {
    ReadList(after("AxisZero="), s.AxisZero, real);
  } else if (StartsWith(line, "ZeroTolerance=")) {
    s.ZeroTolerance = ToInteger(after("ZeroTolerance="));
  } else if (StartsWith(line, "CombinedYaw=")) {
    s.CombinedYaw = ToInteger(after("CombinedYaw="));
  }
}

}  // namespace

std::string JoystickFileText(const JoystickSettings& s) {
  // Every line ends in "\r\n"; ReadJoystickText strips the "\r", so the text reads back into the
  // same settings.
  return "Precision=" + std::to_string(s.Precision) + "\r\n" +
         "ReleaseTime=" + std::to_string(s.ReleaseTime) + "\r\n" + "OrnAxis=" + JoinIntegers(s.OrnAxis) +
         "\r\n" + "AxisSign=" + JoinIntegers(s.AxisSign) + "\r\n" + "AxisKeys=" + JoinIntegers(s.AxisKeys) +
         "\r\n" + "BtnKeys=" + JoinIntegers(s.BtnKeys) + "\r\n" + "AxisMax=" + JoinReals(s.AxisMax) + "\r\n" +
         "AxisMin=" + JoinReals(s.AxisMin) + "\r\n" + "AxisZero=" + JoinReals(s.AxisZero) + "\r\n" +
         "ZeroTolerance=" + std::to_string(s.ZeroTolerance) + "\r\n" +
         "CombinedYaw=" + std::to_string(s.CombinedYaw) + "\r\n";
}

std::optional<std::string> ReadJoystickText(std::string_view text, JoystickSettings& settings,
                                            const NumberFormat& format) {
  try {
    while (!text.empty()) {
      const size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ReadLine(line, settings, format);
      // Without a final newline, find gives npos and the whole remainder is taken as the last
      // line.
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
  } catch (const ConversionError& error) {
    return error.message;
  }
  return std::nullopt;
}

std::optional<std::string> LoadJoystickFile(const std::string& path, JoystickSettings& settings,
                                            const NumberFormat& format) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "Cannot open file \"" + path + "\"";
  std::ostringstream text;
  text << file.rdbuf();
  return ReadJoystickText(text.str(), settings, format);
}

std::optional<std::string> SaveJoystickFile(const std::string& path, const JoystickSettings& settings) {
  std::string error;
  if (WriteFileAtomically(path, JoystickFileText(settings), &error)) return std::nullopt;
  return error;
}

JoystickSettings KeyboardFlyingSettings() {
  JoystickSettings s;
  s.Precision = 20;
  // With 30 ms ticks, 17 ticks make 510 ms from the last axis key to zero.
  s.ReleaseTime = 17;  // "0.5 s" in the Joystick window's list
  // Gaz, yaw, pitch, roll: the negative direction's key first (Windows virtual-key codes).
  s.AxisKeys = {'S', 'W', 'A', 'D', 40 /* down */, 38 /* up */, 37 /* left */, 39 /* right */};
  // Actions not set here keep binding 0, none. OrnAxis keeps its default of 6 for every element,
  // so all four elements follow the keys.
  s.BtnKeys[kTakeOffLand] = 'L';
  s.BtnKeys[kEmergency] = ' ';
  s.BtnKeys[kFlatTrim] = 'T';
  s.BtnKeys[kCameraSwitch] = 'C';
  s.BtnKeys[kNoHover] = 'H';
  s.BtnKeys[kCombinedYaw] = 'Y';
  s.BtnKeys[kRecord] = 'R';
  s.BtnKeys[kFlipForward] = 104;  // keypad 8
  s.BtnKeys[kFlipBackward] = 98;  // keypad 2
  s.BtnKeys[kFlipLeft] = 100;     // keypad 4
  s.BtnKeys[kFlipRight] = 102;    // keypad 6
  return s;
}

std::optional<std::string> InstallDefaultJoystickFile(const std::string& path) {
  std::error_code error;
  // An error from the existence check is treated like an existing file: nothing is written and no
  // error is returned.
  if (std::filesystem::exists(path, error) || error) return std::nullopt;
  return SaveJoystickFile(path, KeyboardFlyingSettings());
}

}  // namespace ornix
