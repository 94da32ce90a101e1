#pragma once
// A command sender that keeps what it was asked to send, and when, when given a clock.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/command_sender.h"

namespace ornix::testing {

class RecordingSender final : public CommandSender {
 public:
  explicit RecordingSender(const Clock* clock = nullptr) : clock_(clock) {}

  void SendCmd(std::string_view commandTemplate) override { Record(std::string(commandTemplate)); }
  // A configuration send is recorded with a "CONFIG: " mark, so tests see which way it went.
  void SendConfigCmd(std::string_view commandTemplate) override {
    Record("CONFIG: " + std::string(commandTemplate));
  }
  std::vector<std::string> Take() {
    ticks.clear();
    return std::exchange(sent, {});
  }

  std::vector<std::string> sent;
  std::vector<uint32_t> ticks;  // the clock's tick at each send (0 without a clock)

 private:
  void Record(std::string line) {
    sent.push_back(std::move(line));
    ticks.push_back(clock_ ? clock_->TickCount() : 0);
  }
  const Clock* clock_;
};

}  // namespace ornix::testing
