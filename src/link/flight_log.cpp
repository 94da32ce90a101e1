/*
 * Writes a flight's log as text lines and reads telemetry lines back out of such text. Every entry
 * goes through Write, which puts the milliseconds since Begin's tick in front of the entry, so
 * nothing reaches a file until Begin has opened one. FormatFlightSample produces the telemetry
 * lines. ReadFlightSamples parses them and keeps only lines that carry every field the formatter
 * writes. Field and Number find and convert one space-separated key=value pair.
 */
#include "link/flight_log.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <ctime>
#include <filesystem>

namespace ornix {
namespace {

// The value after "key=" in `line`, if the field is there.
std::optional<std::string_view> Field(std::string_view line, std::string_view key) {
  // Fields are searched only after a space, so the leading number is never taken for a key. The
  // key must be followed directly by '=', so "vx" does not match "vxx=1".
  for (size_t at = line.find(' '); at != std::string_view::npos; at = line.find(' ', at + 1)) {
    const std::string_view rest = line.substr(at + 1);
    if (rest.size() > key.size() && rest.substr(0, key.size()) == key && rest[key.size()] == '=') {
      const std::string_view value = rest.substr(key.size() + 1);
      // The value ends at the next space or at the line's end, so "hdg=12.5" at the end of a line
      // yields "12.5".
      return value.substr(0, value.find(' '));
    }
  }
  return std::nullopt;
}

template <typename T>
bool Number(std::string_view line, std::string_view key, T& out, int base = 10) {
  const auto value = Field(line, key);
  if (!value) return false;
  const char* end = value->data() + value->size();
  std::from_chars_result result;
  if constexpr (std::is_floating_point_v<T>)
    result = std::from_chars(value->data(), end, out);
  else
    result = std::from_chars(value->data(), end, out, base);
  // The whole value must convert. "12x" parses to 12 but stops short of the end, so the field
  // counts as absent.
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

std::string FormatFlightSample(const FlightSample& s) {
  char line[256];
  // The state is written as eight hex digits with no "0x", which matches the base-16 read in
  // ReadFlightSamples. Angles and speeds are written with no decimals and the heading with one.
  std::snprintf(line, sizeof line,
                "%" PRIu32 " NAV state=%08" PRIx32 " bat=%" PRIu32 " alt=%" PRId32
                " pitch=%.0f roll=%.0f yaw=%.0f vx=%.0f vy=%.0f vz=%.0f hdg=%.1f",
                s.ms, s.state, s.battery, s.altitudeMm, s.pitch, s.roll, s.yaw, s.vx, s.vy, s.vz, s.heading);
  return line;
}

std::vector<FlightSample> ReadFlightSamples(std::string_view text) {
  std::vector<FlightSample> samples;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // The last line needs no trailing newline; once it is taken, the view is empty and the loop
    // ends.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    FlightSample s;
    // A line must start with a decimal time followed by " NAV ". CMD and REC entries, and any
    // other line not shaped this way, are skipped.
    const auto [msEnd, msError] = std::from_chars(line.data(), line.data() + line.size(), s.ms);
    if (msError != std::errc() || std::string_view(msEnd, line.data() + line.size()).substr(0, 5) != " NAV ")
      continue;
    // A sample is kept only if all ten fields parse, so one missing or malformed field drops the
    // whole line.
    if (Number(line, "state", s.state, 16) && Number(line, "bat", s.battery) &&
        Number(line, "alt", s.altitudeMm) && Number(line, "pitch", s.pitch) && Number(line, "roll", s.roll) &&
        Number(line, "yaw", s.yaw) && Number(line, "vx", s.vx) && Number(line, "vy", s.vy) &&
        Number(line, "vz", s.vz) && Number(line, "hdg", s.heading))
      samples.push_back(s);
  }
  return samples;
}

FlightLog::~FlightLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void FlightLog::Telemetry(uint32_t now, const NavdataState& state) {
  const NavDemo& demo = state.demo;
  FlightSample s;
  s.state = state.navState;
  s.battery = demo.Battery();
  s.altitudeMm = demo.Altitude();
  s.pitch = demo.Pitch();
  s.roll = demo.Roll();
  s.yaw = demo.Yaw();
  s.vx = demo.Vx();
  s.vy = demo.Vy();
  s.vz = demo.Vz();
  s.heading = CompassHeading(state.magneto.M1(), state.magneto.M2()).heading;
  std::string line = FormatFlightSample(s);
  // The leading number that FormatFlightSample writes is cut off at the first space. What remains,
  // " NAV ...", is then prefixed by Write with the time since Begin.
  Write(now, line.substr(line.find(' ')));  // the time is the writer's
}

void FlightLog::Command(uint32_t now, std::string_view line) {
  std::string text = " CMD ";
  // A carriage return, such as the one ending each AT command, becomes a space, and trailing
  // spaces are trimmed. This keeps one command on one log line. The trim stops at the "D" of "
  // CMD" at the latest.
  for (char c : line) text += c == '\r' ? ' ' : c;
  while (text.back() == ' ') text.pop_back();
  Write(now, text);
}

void FlightLog::Recording(uint32_t now, uint32_t ageMs, std::string_view path) {
  // A recording that began before the log is dated at the log's start. For example, with the log
  // 3000 ms old and ageMs 5000, began is 3000, so the entry's time is 0.
  const uint32_t began = std::min(ageMs, TicksSince(now, startTick_));
  Write(now - began, " REC " + std::string(path));
}

void FlightLog::Begin(uint32_t now) {
  // The log opens at most once. An open file, an earlier failure or an empty folder makes every
  // later call return here.
  if (file_ != nullptr || failed_ || folder_.empty()) return;
  const std::time_t wall = std::time(nullptr);
  std::tm local{};
  localtime_r(&wall, &local);
  char name[40];
  std::strftime(name, sizeof name, "flight-%Y%m%d-%H%M%S.log", &local);
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  path_ = (std::filesystem::path(folder_) / name).string();
  // If the name already exists, fopen fails, and failed_ then stops all further attempts for this
  // log.
  file_ = std::fopen(path_.c_str(), "wx");  // never over an earlier flight
  if (file_ == nullptr) {
    failed_ = true;
    return;
  }
  // The file is unbuffered, so each fwrite goes straight to the file.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  // The time in every later line counts from this tick.
  startTick_ = now;
  const std::string header = std::string(kFlightLogHeader) + "\n";
  std::fwrite(header.data(), 1, header.size(), file_);
}

void FlightLog::Write(uint32_t now, const std::string& text) {
  if (file_ == nullptr) return;  // no drone has answered yet: nothing of a flight to log
  // One write per line: a program that is killed leaves whole lines behind.
  const std::string line = std::to_string(now - startTick_) + text + "\n";
  std::fwrite(line.data(), 1, line.size(), file_);
}

}  // namespace ornix
