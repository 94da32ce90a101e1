#pragma once
// A CommandSender that keeps every command it is given, with the tick it came at.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "link/command_sender.h"

namespace ornix::testing {

class RecordingSender final : public CommandSender {
 public:
  struct Sent {
    bool config = false;  // SendConfigCmd rather than SendCmd
    std::string command;
    uint32_t tick = 0;
  };

  explicit RecordingSender(const Clock* clock = nullptr) : clock_(clock) {}

  void SendCmd(std::string_view commandTemplate) override { Record(false, commandTemplate); }
  void SendConfigCmd(std::string_view commandTemplate) override { Record(true, commandTemplate); }

  // The templates alone, in order.
  std::vector<std::string> Commands() const {
    std::vector<std::string> commands;
    for (const Sent& s : sent) commands.push_back(s.command);
    return commands;
  }

  std::vector<Sent> sent;

 private:
  void Record(bool config, std::string_view command) {
    sent.push_back({config, std::string(command), clock_ ? clock_->TickCount() : 0});
  }
  const Clock* clock_;
};

}  // namespace ornix::testing
