#pragma once
// The configuration receiver: a TCP connection to the drone's configuration port, read by a thread
// of its own that hands every chunk to the window thread.

#include <cstdint>
#include <memory>
#include <string>

#include "base/window_dispatcher.h"
#include "link/link_sockets.h"

namespace ornix {

class TMyTCPSocket final : public ConfigReceiver {
 public:
  static constexpr size_t kBufferSize = 5000;
  static constexpr const char* kThreadName = "config-receiver";  // as listed in /proc/<pid>/task/*/comm

  // Starts the receive thread at once. `handler` runs on the window thread for every event.
  TMyTCPSocket(std::string host, uint16_t port, WindowDispatcher& window, SocketEventHandler handler);
  // Window thread only. Returns at once: the thread ends by itself and no event of this receiver
  // reaches the handler afterwards.
  ~TMyTCPSocket() override;
  TMyTCPSocket(const TMyTCPSocket&) = delete;
  TMyTCPSocket& operator=(const TMyTCPSocket&) = delete;

  const std::string& Text() const override;
  bool Connected() const override;

  const std::string Host;
  const uint16_t Port;

 private:
  struct State;
  // Connects, hands over every chunk, and starts again after the peer closes or a connect fails.
  static void RunThread(State& s);

  std::shared_ptr<State> state_;
};

}  // namespace ornix
