/*
 * Creates the simulator's non-blocking IPv4 sockets and keeps per-connection output queues for
 * accepted TCP peers. BoundSocket does the parse, create, bind and listen steps shared by UDP and
 * TCP. TcpPeers stores each outgoing string as a chunk per peer and writes it in pieces, at once
 * and again whenever poll reports the socket writable. It drops a peer whose connection errs or
 * ends, or whose unsent bytes exceed the cap. Callers pass the AppendPollEntries output to poll
 * and hand the results back to Service.
 */
#include "sim/sim_sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ornix::sim {
namespace {

// A peer that lets this much output pile up has stopped reading.
constexpr size_t kMaxPendingOutput = 4 << 20;

// The address is parsed before any socket exists, so a bad address leaks no descriptor; every
// failure path fills `error` and returns -1.
int BoundSocket(int type, const std::string& address, uint16_t port, std::string* error) {
  const char* kind = type == SOCK_DGRAM ? "UDP" : "TCP";
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (!ParseIPv4(address, &a.sin_addr)) {
    *error = "not an IPv4 address: " + address;
    return -1;
  }
  // Non-blocking and close-on-exec are set atomically at creation rather than by later fcntl
  // calls.
  const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("cannot create a ") + kind + " socket: " + std::strerror(errno);
    return -1;
  }
  if (type == SOCK_STREAM) {
    // Lets a restarted simulator take its port back while old connections linger in TIME_WAIT;
    // two live listeners on one port are still refused.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  }
  // The backlog of 8 applies only to TCP. The message reads errno before close runs, so close
  // cannot overwrite the reason, and the socket is closed so a failed bind leaks nothing.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
      (type == SOCK_STREAM && ::listen(fd, 8) != 0)) {
    *error = std::string("cannot bind ") + kind + " " + address + ":" + std::to_string(port) + ": " +
             std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool ParseIPv4(const std::string& text, in_addr* out) { return ::inet_pton(AF_INET, text.c_str(), out) == 1; }

int BindUdp(const std::string& address, uint16_t port, std::string* error) {
  return BoundSocket(SOCK_DGRAM, address, port, error);
}

int ListenTcp(const std::string& address, uint16_t port, std::string* error) {
  return BoundSocket(SOCK_STREAM, address, port, error);
}

// Takes the descriptor by reference and leaves it at -1, so closing the same field twice is
// harmless.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string AddressText(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

// Disables Nagle so small chunks go out at once, and sets O_NONBLOCK on the accepted descriptor so
// Flush's sends never block.
void TcpPeers::Add(int fd) {
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  peers_.push_back({fd, {}, 0, 0});
}

// Every peer gets its own copy of the bytes and an immediate Flush. The count is taken before
// peers whose send fails or whose backlog passes 4 MiB are closed and erased, so it includes those
// just dropped.
size_t TcpPeers::QueueToAll(const std::string& bytes) {
  for (Peer& peer : peers_) {
    peer.chunks.push_back(bytes);
    peer.pending += bytes.size();
  }
  const size_t count = peers_.size();
  std::erase_if(peers_, [this](Peer& peer) {
    if (Flush(peer)) return false;
    ::close(peer.fd);
    return true;
  });
  return count;
}

// POLLOUT is asked for only while chunks remain; otherwise poll would return at once for any
// writable socket.
void TcpPeers::AppendPollEntries(std::vector<pollfd>& entries) const {
  for (const Peer& peer : peers_)
    entries.push_back({peer.fd, static_cast<short>(POLLIN | (peer.chunks.empty() ? 0 : POLLOUT)), 0});
}

// Peers with no entry in `entries` are left untouched. Incoming bytes are thrown away. A peer dies
// on POLLERR or POLLNVAL, on recv returning 0 (orderly close) or a hard error, or on a failed
// flush; dead peers are closed, counted and erased.
size_t TcpPeers::Service(const std::vector<pollfd>& entries) {
  size_t closed = 0;
  std::erase_if(peers_, [&](Peer& peer) {
    const auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const pollfd& p) { return p.fd == peer.fd; });
    if (entry == entries.end()) return false;
    bool alive = (entry->revents & (POLLERR | POLLNVAL)) == 0;
    if (alive && (entry->revents & (POLLIN | POLLHUP))) {
      // The ground station has nothing to say on these ports: read and forget, notice the end.
      char scratch[4096];
      const ssize_t n = ::recv(peer.fd, scratch, sizeof scratch, MSG_DONTWAIT);
      // EAGAIN or EINTR means nothing to read right now, not an ended connection.
      alive = n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
    }
    if (alive && (entry->revents & POLLOUT)) alive = Flush(peer);
    if (alive) return false;
    ::close(peer.fd);
    ++closed;
    return true;
  });
  return closed;
}

// Sends the front chunk from sentOfFront, at most pieceBytes_ per send: a 4000-byte chunk with
// 1460-byte pieces goes as 1460, 1460, 1080. EAGAIN stops the loop and leaves the rest queued for
// the next POLLOUT. Returns false on a send error, or when more than 4 MiB stays pending.
bool TcpPeers::Flush(Peer& peer) {
  while (!peer.chunks.empty()) {
    const std::string& chunk = peer.chunks.front();
    const size_t piece = std::min(pieceBytes_, chunk.size() - peer.sentOfFront);
    const ssize_t n = ::send(peer.fd, chunk.data() + peer.sentOfFront, piece, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
    if (n <= 0) return false;
    peer.sentOfFront += static_cast<size_t>(n);
    peer.pending -= static_cast<size_t>(n);
    if (peer.sentOfFront == chunk.size()) {
      peer.chunks.pop_front();
      peer.sentOfFront = 0;
    }
  }
  return peer.pending <= kMaxPendingOutput;
}

// SO_LINGER with a zero timeout makes close send a reset instead of a normal close and discard any
// queued output.
void TcpPeers::ResetAll() {
  for (Peer& peer : peers_) {
    const linger abort{1, 0};
    ::setsockopt(peer.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(peer.fd);
  }
  peers_.clear();
}

void TcpPeers::CloseAll() {
  for (Peer& peer : peers_) ::close(peer.fd);
  peers_.clear();
}

}  // namespace ornix::sim
