/*
 * Turns Wi-Fi readings into a percentage from 0 to 100. The kernel's wireless statistics are
 * parsed from text, FirstReading takes the first reader that gives a value, and TMyWIFICheck polls
 * one reader on its own thread every 500 ms, keeping the last value until its destructor stops the
 * thread.
 */
#include "link/wifi_quality.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace ornix {
namespace {

constexpr std::chrono::milliseconds kPollInterval{500};
constexpr uint32_t kProcFullScale = 70;

// The integer part of a field such as "54." or "54"; nothing when it does not start with a digit.
std::optional<uint32_t> LeadingNumber(std::string_view field) {
  if (field.empty() || field.front() < '0' || field.front() > '9') return std::nullopt;
  uint32_t value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') break;
    // The cap of one million keeps a long run of digits from overflowing, and the later times-100
    // in ParseProcWireless then stays within uint32.
    value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(c - '0'), 1000000);
  }
  return value;
}

}  // namespace

std::optional<uint32_t> ParseProcWireless(std::string_view text) {
  // Two heading lines, then "  wlan0: 0000   54.  -56.  -256  ..." per interface.
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int heading = 0; heading < 2; ++heading) {
    if (!std::getline(lines, line)) return std::nullopt;
  }
  // Only the first interface line is read; any later interfaces are ignored.
  if (!std::getline(lines, line)) return std::nullopt;
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(colon + 1));
  std::string status, link;
  if (!(fields >> status >> link)) return std::nullopt;
  const std::optional<uint32_t> quality = LeadingNumber(link);
  if (!quality) return std::nullopt;
  // The link quality is scaled against a full scale of 70: 54 gives 54*100/70 = 77 by integer
  // division, and anything at or above 70 gives 100.
  return std::min<uint32_t>(*quality * 100 / kProcFullScale, 100);
}

std::optional<uint32_t> ProcWirelessReader::Read() {
  std::ifstream file(path_);
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  return ParseProcWireless(text.str());
}

std::optional<uint32_t> FirstReading::Read() {
  for (const auto& reader : readers_) {
    if (std::optional<uint32_t> value = reader->Read()) return value;
  }
  return std::nullopt;
}

TMyWIFICheck::TMyWIFICheck(std::unique_ptr<SignalQualityReader> reader)
    : thread_(&TMyWIFICheck::Poll, this, std::move(reader)) {}

TMyWIFICheck::~TMyWIFICheck() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void TMyWIFICheck::Poll(std::unique_ptr<SignalQualityReader> reader) {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    // The read runs unlocked, so the destructor can set stopping_ during a slow read; a failed
    // read keeps the previous quality.
    if (const std::optional<uint32_t> value = reader->Read()) quality_ = std::min<uint32_t>(*value, 100);
    lock.lock();
    wake_.wait_for(lock, kPollInterval, [this] { return stopping_; });
  }
  // The reader goes with the thread: it may hold a connection that belongs to this thread.
  lock.unlock();
  reader.reset();
}

}  // namespace ornix
