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

// What the debug log says of a connection event ("request to connect socket", ...); empty for
// SOCK_DATA, whose line depends on the receiver.
inline const char* SocketEventText(SocketEvent code) {
  switch (code) {
    case SOCK_CONNECTING:
      return "request to connect socket";
    case SOCK_CONNECTED:
      return "socket connected";
    case SOCK_DISCONNECTED:
      return "socket disconnected";
    case SOCK_DATA:
      break;
  }
  return "";
}

// Runs on the window thread while the receiver thread waits, so the receiver's buffer is stable.
using SocketEventHandler = std::function<void(SocketEvent)>;

}  // namespace ornix
