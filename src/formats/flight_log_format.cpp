/*
 * Writes telemetry samples as NAV lines and reads a log's text back into samples and recordings.
 * ReadFlightLog cuts the text into lines, parses each line's leading millisecond count and looks
 * at the five-character tag after it. NAV fields go through ReadSample, which uses Field to find
 * each key and Number to parse its value, so one missing or malformed field drops the whole line.
 * Samples and recordings are kept in file order.
 */
#include "formats/flight_log_format.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <type_traits>

namespace ornix {
namespace {

// The value after "key=" in the fields of a line, if the field is there.
std::optional<std::string_view> Field(std::string_view fields, std::string_view key) {
  // Fields are cut at each single blank, so two blanks in a row give an empty field, which never
  // matches. The first field with the key wins, and later duplicates are ignored.
  while (!fields.empty()) {
    const size_t blank = fields.find(' ');
    const std::string_view field = fields.substr(0, blank);
    // The size test and the '=' check keep a key from matching a longer key that begins with it,
    // e.g. key "v" against "vx=3".
    if (field.size() > key.size() && field.substr(0, key.size()) == key && field[key.size()] == '=')
      return field.substr(key.size() + 1);
    fields = blank == std::string_view::npos ? std::string_view() : fields.substr(blank + 1);
  }
  return std::nullopt;
}

template <typename T>
bool Number(std::string_view fields, std::string_view key, T& out, int base = 10) {
  const auto value = Field(fields, key);
  if (!value) return false;
  const char* end = value->data() + value->size();
  std::from_chars_result result;
  // if constexpr is needed because the floating-point from_chars takes a format, not a base.
  if constexpr (std::is_floating_point_v<T>)
    result = std::from_chars(value->data(), end, out);
  else
    result = std::from_chars(value->data(), end, out, base);
  // Succeeds only when the whole value is consumed, so "12x" fails, and so does "0x2a" in base 16,
  // which stops at the x. A minus sign on an unsigned field fails, and so does a value out of the
  // type's range.
  return result.ec == std::errc() && result.ptr == end;
}

std::optional<FlightSample> ReadSample(uint32_t ms, std::string_view fields) {
  FlightSample s;
  s.ms = ms;
  // state is parsed as hexadecimal to match the writer's %08x, and every other integer as decimal.
  // The && chain stops at the first failing field.
  if (Number(fields, "state", s.state, 16) && Number(fields, "bat", s.battery) &&
      Number(fields, "alt", s.altitudeMm) && Number(fields, "pitch", s.pitch) &&
      Number(fields, "roll", s.roll) && Number(fields, "yaw", s.yaw) && Number(fields, "vx", s.vx) &&
      Number(fields, "vy", s.vy) && Number(fields, "vz", s.vz) && Number(fields, "hdg", s.heading))
    return s;
  return std::nullopt;
}

}  // namespace

std::string FormatFlightSample(const FlightSample& s) {
  char line[256];
  // %.0f rounds the angles and speeds to whole units and heading keeps one decimal, so a sample
  // that is read back equals the original only when its floats were already that coarse. For
  // example, a pitch of 12.6 comes back as 13.
  std::snprintf(line, sizeof line,
                "%" PRIu32 " NAV state=%08" PRIx32 " bat=%" PRIu32 " alt=%" PRId32
                " pitch=%.0f roll=%.0f yaw=%.0f vx=%.0f vy=%.0f vz=%.0f hdg=%.1f",
                s.ms, s.state, s.battery, s.altitudeMm, s.pitch, s.roll, s.yaw, s.vx, s.vy, s.vz, s.heading);
  return line;
}

FlightLogContents ReadFlightLog(std::string_view text) {
  FlightLogContents contents;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // The text advances past the newline before the line is parsed, so the continue below cannot
    // revisit the same line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    uint32_t ms = 0;
    // from_chars stops at the first non-digit, so "1200 NAV ..." gives ms 1200 with msEnd at the
    // blank. A line without a leading number, such as the # header, or one whose count overflows
    // uint32, is skipped.
    const auto [msEnd, msError] = std::from_chars(line.data(), line.data() + line.size(), ms);
    if (msError != std::errc()) continue;
    const std::string_view rest(msEnd, static_cast<size_t>(line.data() + line.size() - msEnd));
    // REC needs at least one character of path after its tag. CMD lines and any other tag fall
    // through both branches and are dropped.
    if (rest.substr(0, 5) == " REC " && rest.size() > 5) {
      contents.recordings.push_back({ms, std::string(rest.substr(5))});
    } else if (rest.substr(0, 5) == " NAV ") {
      if (const auto sample = ReadSample(ms, rest.substr(5))) contents.samples.push_back(*sample);
    }
  }
  return contents;
}

}  // namespace ornix
