#pragma once
// What a receiver thread tells the window thread, and how.

#include <functional>

namespace ornix {

// Event codes of every receiver (telemetry, configuration, video).
enum SocketEvent : int {
  SOCK_DATA = 0,          // a chunk or datagram was received and stored in the receiver
  SOCK_DISCONNECTED = 1,  // the receive loop ended
  SOCK_CONNECTED = 2,     // connect succeeded
  SOCK_CONNECTING = 3,    // a connection attempt begins
};

// Runs on the window thread while the receiver thread waits, so the receiver's buffer is stable.
using SocketEventHandler = std::function<void(SocketEvent)>;

}  // namespace ornix
