/*
 * Maps each drone configuration key to one field of ConfigTable through a table of rows, each
 * holding a pointer-to-member and a kind that selects the conversion. SetConfigValue finds the row
 * by exact key, converts the text by that kind and writes through the pointer. ConfigKeys exposes
 * the keys in table order, which ParseConfigDump uses to match dump lines. A failed conversion
 * returns before any write, so the table stays as it was.
 */
#include "config/config_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace ornix {
namespace {

// LowByte parses a full 32-bit integer and keeps only its low 8 bits; IntegerAsFloat parses an
// integer and stores it into a float field; Ignored accepts any text and stores nothing.
enum class ValueKind { Integer, LowByte, Float, IntegerAsFloat, Boolean, Ignored };

// Exactly one member pointer is set, the one matching `kind`; an Ignored row sets none.
struct KeyRow {
  std::string_view key;
  ValueKind kind;
  int32_t ConfigTable::*integer = nullptr;
  uint8_t ConfigTable::*byte = nullptr;
  float ConfigTable::*real = nullptr;
  bool ConfigTable::*flag = nullptr;
};

// The builders fill only the positional pointer for their type and leave the others null, so a row
// cannot point at a field of the wrong type.
constexpr KeyRow Int(std::string_view key, int32_t ConfigTable::*field) {
  return {key, ValueKind::Integer, field};
}
constexpr KeyRow Byte(std::string_view key, uint8_t ConfigTable::*field) {
  return {key, ValueKind::LowByte, nullptr, field};
}
// `kind` defaults to Float; flying_mode passes IntegerAsFloat, so its text must be a whole number
// although the field is a float.
constexpr KeyRow Real(std::string_view key, float ConfigTable::*field, ValueKind kind = ValueKind::Float) {
  return {key, kind, nullptr, nullptr, field};
}
constexpr KeyRow Flag(std::string_view key, bool ConfigTable::*field) {
  return {key, ValueKind::Boolean, nullptr, nullptr, nullptr, field};
}

// In matching order: a line is stored under the first key it carries.
constexpr std::array kRows = {
    Int("altitude_max", &ConfigTable::altitude_max),
    Int("altitude_min", &ConfigTable::altitude_min),
    KeyRow{"control_level", ValueKind::Ignored},
    Real("euler_angle_max", &ConfigTable::euler_angle_max),
    Real("control_vz_max", &ConfigTable::control_vz_max),
    Real("control_yaw", &ConfigTable::control_yaw),
    Flag("outdoor", &ConfigTable::outdoor),
    Flag("flight_without_shell", &ConfigTable::flight_without_shell),
    Flag("autonomous_flight", &ConfigTable::autonomous_flight),
    Flag("manual_trim", &ConfigTable::manual_trim),
    Real("indoor_euler_angle_max", &ConfigTable::indoor_euler_angle_max),
    Real("indoor_control_vz_max", &ConfigTable::indoor_control_vz_max),
    Real("indoor_control_yaw", &ConfigTable::indoor_control_yaw),
    Real("outdoor_euler_angle_max", &ConfigTable::outdoor_euler_angle_max),
    Real("outdoor_control_vz_max", &ConfigTable::outdoor_control_vz_max),
    Real("outdoor_control_yaw", &ConfigTable::outdoor_control_yaw),
    Real("flying_mode", &ConfigTable::flying_mode, ValueKind::IntegerAsFloat),
    Int("hovering_range", &ConfigTable::hovering_range),
    Byte("codec_fps", &ConfigTable::codec_fps),
    Byte("video_codec", &ConfigTable::video_codec),
    Int("bitrate", &ConfigTable::bitrate),
    Int("max_bitrate", &ConfigTable::max_bitrate),
    Byte("bitrate_ctrl_mode", &ConfigTable::bitrate_ctrl_mode),
    Flag("video_on_usb", &ConfigTable::video_on_usb),
};

// The keys alone, built at compile time in kRows order, so ConfigKeys can return a span over
// static storage without allocating.
constexpr auto kKeys = [] {
  std::array<std::string_view, kRows.size()> keys{};
  for (size_t i = 0; i < kRows.size(); ++i) keys[i] = kRows[i].key;
  return keys;
}();

// Optional sign and decimal digits, nothing else; a value beyond 32 bits does not convert.
std::optional<int32_t> ParseInteger(std::string_view text) {
  // from_chars accepts only a '-' sign, so a leading '+' is dropped here; the check on the next
  // character keeps "+-5" from becoming "-5", and a lone "+" stays and fails. Example: "+42" gives
  // 42.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12abc" stops at 'a' and fails, " 12" fails because
  // from_chars skips no blanks, and an empty text fails. "2147483648" fails with
  // result_out_of_range.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Folds only ASCII lowercase letters of `text`, so `upper` must already be uppercase; lengths must
// match, so "TRUEX" does not equal "TRUE".
bool EqualsIgnoringCase(std::string_view text, std::string_view upper) {
  return std::equal(text.begin(), text.end(), upper.begin(), upper.end(),
                    [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 'a' + 'A' : a) == b; });
}

// TRUE and FALSE are tried before numbers; any text ParseFloatText accepts then counts as true
// when nonzero, so "0.0" is false and "2" is true.
std::optional<bool> ParseBoolean(std::string_view text, const NumberFormat& numberFormat) {
  if (EqualsIgnoringCase(text, "TRUE")) return true;
  if (EqualsIgnoringCase(text, "FALSE")) return false;
  if (const auto number = ParseFloatText(text, numberFormat)) return *number != 0;
  return std::nullopt;
}

}  // namespace

std::span<const std::string_view> ConfigKeys() { return kKeys; }

bool SetConfigValue(std::string_view key, std::string_view valueText, ConfigTable& table,
                    const NumberFormat& numberFormat) {
  // Exact, case-sensitive match on the key; an unknown key returns false before anything is
  // written.
  const auto row = std::find_if(kRows.begin(), kRows.end(), [key](const KeyRow& r) { return r.key == key; });
  if (row == kRows.end()) return false;
  switch (row->kind) {
    case ValueKind::Integer:
    case ValueKind::LowByte:
    // The three integer kinds share one parse, and the kind then picks the field. Example for
    // LowByte: "300" parses to 300 and stores 300 & 0xFF = 44; "-1" stores 255.
    case ValueKind::IntegerAsFloat: {
      const auto value = ParseInteger(valueText);
      if (!value) return false;
      if (row->kind == ValueKind::Integer) table.*row->integer = *value;
      if (row->kind == ValueKind::LowByte) table.*row->byte = static_cast<uint8_t>(*value & 0xFF);
      if (row->kind == ValueKind::IntegerAsFloat) table.*row->real = static_cast<float>(*value);
      return true;
    }
    case ValueKind::Float: {
      const auto value = ParseFloatText(valueText, numberFormat);
      if (!value) return false;
      table.*row->real = *value;
      return true;
    }
    case ValueKind::Boolean: {
      const auto value = ParseBoolean(valueText, numberFormat);
      if (!value) return false;
      table.*row->flag = *value;
      return true;
    }
    // Accepted whatever the text, so a control_level line never stops the dump parse.
    case ValueKind::Ignored:
      return true;
  }
  // Reached only when `kind` holds a value outside the enum.
  return false;
}

}  // namespace ornix
