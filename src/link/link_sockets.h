#pragma once
// The link's sockets as the core sees them: what it reads of each receiver, and the factory that
// makes them. The program's factory (posix_link_sockets.h) makes real sockets with receive threads;
// tests hand in their own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/command_sender.h"
#include "base/socket_event.h"

namespace ornix {

// The telemetry receiver: read `Stream` while handling SOCK_DATA, when its thread is waiting.
class TelemetryReceiver {
 public:
  virtual ~TelemetryReceiver() = default;
  // Exactly the last datagram.
  virtual const std::vector<uint8_t>& Stream() const = 0;
};

// The configuration receiver: read `Text` while handling SOCK_DATA, when its thread is waiting.
class ConfigReceiver {
 public:
  virtual ~ConfigReceiver() = default;
  // The bytes of the last chunk.
  virtual const std::string& Text() const = 0;
  // True from a successful connect until the receive loop ends.
  virtual bool Connected() const = 0;
};

// Makes the three sockets towards the drone. A receiver starts receiving at once; its events
// reach `handler` on the window thread, and none arrives after the receiver is destroyed.
class LinkSockets {
 public:
  virtual ~LinkSockets() = default;
  virtual std::unique_ptr<DatagramSender> CreateCmdSocket() = 0;
  virtual std::unique_ptr<TelemetryReceiver> CreateNavSocket(SocketEventHandler handler) = 0;
  virtual std::unique_ptr<ConfigReceiver> CreateConfigSocket(SocketEventHandler handler) = 0;
};

}  // namespace ornix
