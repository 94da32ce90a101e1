#pragma once
// A command sender that keeps what it was asked to send, numbered like the channel would.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/command_sender.h"

namespace ornix::testing {

class RecordingSender final : public CommandSender {
 public:
  void SendCmd(std::string_view commandTemplate) override { Sent.emplace_back(commandTemplate); }
  // A configuration send is recorded with a "CONFIG: " mark, so tests see which way it went.
  void SendConfigCmd(std::string_view commandTemplate) override {
    Sent.push_back("CONFIG: " + std::string(commandTemplate));
  }
  std::vector<std::string> Take() { return std::exchange(Sent, {}); }

  std::vector<std::string> Sent;
};

}  // namespace ornix::testing
