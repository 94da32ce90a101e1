#pragma once
// The command socket: a connected UDP socket towards the drone's command port.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/command_sender.h"

namespace ornix {

class TMyUDPSendSocket final : public DatagramSender {
 public:
  TMyUDPSendSocket(std::string host, uint16_t port);
  ~TMyUDPSendSocket() override;
  TMyUDPSendSocket(const TMyUDPSendSocket&) = delete;
  TMyUDPSendSocket& operator=(const TMyUDPSendSocket&) = delete;

  // One datagram of exactly these bytes, not routed through a gateway. The result is ignored:
  // commands are fire-and-forget. Does nothing when not connected.
  void SendText(std::string_view text) override;

  const std::string Host;
  const uint16_t Port;
  bool Connected = false;

 private:
  int socket_ = -1;
};

}  // namespace ornix
