#include "link/flight_log_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace ornix {

FlightLogFile::~FlightLogFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void FlightLogFile::Telemetry(uint32_t now, const NavdataState& state) {
  if (file_ == nullptr) return;  // nothing to log it to: no sample is made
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
  s.ms = now - startTick_;
  const std::string line = FormatFlightSample(s);
  Write(now, line.substr(line.find(' ')));  // the time is the writer's
  if (follower_) follower_(s);
}

void FlightLogFile::Command(uint32_t now, std::string_view line) {
  std::string text = " CMD ";
  for (char c : line) text += c == '\r' ? ' ' : c;
  while (text.back() == ' ') text.pop_back();
  Write(now, text);
}

void FlightLogFile::Recording(uint32_t now, uint32_t ageMs, std::string_view path) {
  const uint32_t began = std::min(ageMs, TicksSince(now, startTick_));
  Write(now - began, " REC " + std::string(path));
}

void FlightLogFile::Begin(uint32_t now) {
  if (file_ != nullptr || failed_ || folder_.empty()) return;
  file_ = CreateFile();
  if (file_ == nullptr) {
    failed_ = true;
    return;
  }
  std::setvbuf(file_, nullptr, _IONBF, 0);
  startTick_ = now;
  const std::string header = std::string(kFlightLogHeader) + "\n";
  std::fwrite(header.data(), 1, header.size(), file_);
}

std::FILE* FlightLogFile::CreateFile() {
  const DateTime t = clock_.LocalDateTime();
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "flight-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.time.hour,
                t.time.minute, t.time.second);
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  // Another flight's log of the same second (a second program, a quick restart) keeps its file.
  constexpr int kNamesPerSecond = 100;
  for (int n = 1; n <= kNamesPerSecond; ++n) {
    const std::string name = std::string(stamp) + (n > 1 ? "_" + std::to_string(n) : "") + ".log";
    path_ = (std::filesystem::path(folder_) / name).string();
    if (std::FILE* file = std::fopen(path_.c_str(), "wx")) return file;
    if (errno != EEXIST) break;
  }
  path_.clear();
  return nullptr;
}

void FlightLogFile::Write(uint32_t now, const std::string& text) {
  if (file_ == nullptr) return;  // no drone has answered yet: nothing of a flight to log
  // One write per line: a program that is killed leaves whole lines behind.
  const std::string line = std::to_string(now - startTick_) + text + "\n";
  std::fwrite(line.data(), 1, line.size(), file_);
}

}  // namespace ornix
