#pragma once
// The quality of the Wi-Fi link to the drone, 0..100, measured twice a second by a thread of its
// own. The window thread only reads the latest value.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ornix {

// One way of measuring the signal quality. Created anywhere, then used and destroyed on the
// polling thread only.
class SignalQualityReader {
 public:
  virtual ~SignalQualityReader() = default;
  // 0..100, or nothing when no value can be had right now (no service, device or connection).
  virtual std::optional<uint32_t> Read() = 0;
};

// The link quality of the first interface listed in a /proc/net/wireless text, scaled to 0..100
// against the usual full scale of 70; nothing when no interface is listed.
std::optional<uint32_t> ParseProcWireless(std::string_view text);

class ProcWirelessReader final : public SignalQualityReader {
 public:
  explicit ProcWirelessReader(std::string path) : path_(std::move(path)) {}
  std::optional<uint32_t> Read() override;

 private:
  std::string path_;
};

// Asks each reader in turn; the first value wins.
class FirstReading final : public SignalQualityReader {
 public:
  explicit FirstReading(std::vector<std::unique_ptr<SignalQualityReader>> readers)
      : readers_(std::move(readers)) {}
  std::optional<uint32_t> Read() override;

 private:
  std::vector<std::unique_ptr<SignalQualityReader>> readers_;
};

class TMyWIFICheck {
 public:
  explicit TMyWIFICheck(std::unique_ptr<SignalQualityReader> reader);
  // Wakes the polling thread and joins it; it never waits for the window thread, so this is safe.
  ~TMyWIFICheck();
  TMyWIFICheck(const TMyWIFICheck&) = delete;
  TMyWIFICheck& operator=(const TMyWIFICheck&) = delete;

  // The last value measured, 0 until the first one; a failed measurement keeps the previous value.
  uint32_t SignalQuality() const { return quality_; }

 private:
  void Poll(std::unique_ptr<SignalQualityReader> reader);

  std::atomic<uint32_t> quality_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace ornix
