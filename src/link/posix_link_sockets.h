#pragma once
// The program's sockets towards the drone: a connected UDP socket for commands, and the telemetry
// and configuration receivers, each with its receive thread.

#include "base/window_dispatcher.h"
#include "link/drone_endpoints.h"
#include "link/link_sockets.h"

namespace ornix {

class PosixLinkSockets final : public LinkSockets {
 public:
  PosixLinkSockets(const DroneEndpoints& endpoints, WindowDispatcher& dispatcher)
      : endpoints_(endpoints), dispatcher_(dispatcher) {}

  std::unique_ptr<DatagramSender> CreateCmdSocket() override;
  std::unique_ptr<TelemetryReceiver> CreateNavSocket(SocketEventHandler handler) override;
  std::unique_ptr<ConfigReceiver> CreateConfigSocket(SocketEventHandler handler) override;

 private:
  const DroneEndpoints endpoints_;
  WindowDispatcher& dispatcher_;
};

}  // namespace ornix
