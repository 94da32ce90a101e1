#pragma once
// The telemetry receiver: a UDP socket connected to the drone's telemetry port. After each connect
// it sends the one-byte wake-up that makes the drone stream to it; a thread of its own hands every
// datagram to the window thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/window_dispatcher.h"
#include "link/link_sockets.h"

namespace ornix {

class TMyUDPSocket final : public TelemetryReceiver {
 public:
  static constexpr size_t kBufferSize = 10000;
  static constexpr const char* kThreadName = "nav-receiver";  // as listed in /proc/<pid>/task/*/comm

  // Starts the receive thread at once. `handler` runs on the window thread for every event.
  TMyUDPSocket(std::string host, uint16_t port, WindowDispatcher& window, SocketEventHandler handler);
  // Window thread only. Returns at once: the thread ends by itself and no event of this receiver
  // reaches the handler afterwards.
  ~TMyUDPSocket() override;
  TMyUDPSocket(const TMyUDPSocket&) = delete;
  TMyUDPSocket& operator=(const TMyUDPSocket&) = delete;

  const std::vector<uint8_t>& Stream() const override;

  const std::string Host;
  const uint16_t Port;

 private:
  struct State;
  // Connects, wakes the drone up, hands over every datagram, and starts again when the receive fails.
  static void RunThread(State& s);

  std::shared_ptr<State> state_;
};

}  // namespace ornix
