#pragma once
// The numbered AT command channel: every line the program says to the drone passes here.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/command_sender.h"
#include "base/debug_log.h"

namespace ornix {

// Identifiers of this program's session, profile and application on the drone.
inline constexpr const char* kSessionId = "b2989bb7";
inline constexpr const char* kProfileId = "c2119cb0";
inline constexpr const char* kApplicationId = "d7193eb9";

class AtChannel final : public CommandSender {
 public:
  explicit AtChannel(DebugLog& log) : log_(log) {}

  // Plain send: every "#" of the template becomes `CmdSeq`, a carriage return ends the line,
  // one datagram goes out and `CmdSeq` advances. Without a socket the line is dropped and the
  // number kept. The line is logged either way.
  void SendCmd(std::string_view commandTemplate) override;

  // Configuration send: an "AT*CONFIG_IDS" line numbered `CmdSeq`, then the template numbered
  // `CmdSeq` + 1, in one datagram.
  void SendConfigCmd(std::string_view commandTemplate) override;

  uint32_t CmdSeq = 1;
  std::unique_ptr<DatagramSender> CmdSocket;
  // Told of every line that went out, as sent (the flight log listens here).
  std::function<void(std::string_view line)> onSent;

 private:
  DebugLog& log_;
};

// Every "#" of `commandTemplate` replaced by the decimal `number`.
std::string NumberTemplate(std::string_view commandTemplate, uint32_t number);

}  // namespace ornix
