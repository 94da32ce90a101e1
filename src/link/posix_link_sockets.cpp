/*
 * Builds the drone sockets from the stored host and the fixed ports; only the two receivers get
 * the dispatcher, since each starts a receive thread as soon as it is made.
 */
#include "link/posix_link_sockets.h"

#include "link/tcp_socket.h"
#include "link/udp_rec_socket.h"
#include "link/udp_send_socket.h"

namespace ornix {

std::unique_ptr<DatagramSender> PosixLinkSockets::CreateCmdSocket() {
  return std::make_unique<TMyUDPSendSocket>(endpoints_.host, DroneEndpoints::kCommandPort);
}

// The handler is moved into the receiver and later runs on the window thread for each event.
std::unique_ptr<TelemetryReceiver> PosixLinkSockets::CreateNavSocket(SocketEventHandler handler) {
  return std::make_unique<TMyUDPSocket>(endpoints_.host, DroneEndpoints::kNavdataPort, dispatcher_,
                                        std::move(handler));
}

std::unique_ptr<ConfigReceiver> PosixLinkSockets::CreateConfigSocket(SocketEventHandler handler) {
  return std::make_unique<TMyTCPSocket>(endpoints_.host, DroneEndpoints::kConfigPort, dispatcher_,
                                        std::move(handler));
}

}  // namespace ornix
