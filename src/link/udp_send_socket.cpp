/*
 * Opens a connected UDP socket to the command port at construction and sends each command as one
 * datagram; a host that does not parse or a failed socket call leaves Connected false, so sends do
 * nothing.
 */
#include "link/udp_send_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ornix {

TMyUDPSendSocket::TMyUDPSendSocket(std::string host, uint16_t port) : Host(std::move(host)), Port(port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(Port);
  if (inet_pton(AF_INET, Host.c_str(), &address.sin_addr) != 1) return;
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return;
  // A UDP connect only fixes the peer; it fails only when the local stack refuses.
  Connected = ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

TMyUDPSendSocket::~TMyUDPSendSocket() {
  // socket_ stays -1 when the host did not parse or the socket call failed, so there is nothing to
  // close.
  if (socket_ < 0) return;
  ::shutdown(socket_, SHUT_RDWR);
  ::close(socket_);
}

void TMyUDPSendSocket::SendText(std::string_view text) {
  if (!Connected) return;
  [[maybe_unused]] const ssize_t sent =
      ::send(socket_, text.data(), text.size(), MSG_DONTROUTE | MSG_NOSIGNAL);
}

}  // namespace ornix
