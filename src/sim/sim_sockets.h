#pragma once
// Small POSIX socket helpers of the simulator: bound UDP sockets, listening TCP sockets, and the
// set of accepted TCP connections with their pending output.

#include <netinet/in.h>
#include <poll.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace ornix::sim {

// A non-blocking socket bound to address:port, or -1 with a message.
int BindUdp(const std::string& address, uint16_t port, std::string* error);
int ListenTcp(const std::string& address, uint16_t port, std::string* error);
void CloseFd(int& fd);
std::string AddressText(const sockaddr_in& address);
bool ParseIPv4(const std::string& text, in_addr* out);

// Accepted connections on one port. Output is queued in chunks; each chunk is written by its own
// sends of at most `pieceBytes`, without ever blocking the caller. A peer that stops reading is
// dropped.
class TcpPeers {
 public:
  explicit TcpPeers(size_t pieceBytes = 1460) : pieceBytes_(pieceBytes) {}
  ~TcpPeers() { CloseAll(); }
  TcpPeers(const TcpPeers&) = delete;
  TcpPeers& operator=(const TcpPeers&) = delete;

  void Add(int fd);
  // Queues bytes for every connection; returns how many connections they were queued for.
  size_t QueueToAll(const std::string& bytes);
  // Poll entries for every connection (read always, write while output is pending).
  void AppendPollEntries(std::vector<pollfd>& entries) const;
  // Handles poll results for this set's entries; returns the number of connections closed.
  size_t Service(const std::vector<pollfd>& entries);
  // Aborts every connection with a reset, as a crashing peer would.
  void ResetAll();
  void CloseAll();
  size_t size() const { return peers_.size(); }

 private:
  struct Peer {
    int fd;
    std::deque<std::string> chunks;
    size_t sentOfFront = 0;
    size_t pending = 0;
  };
  bool Flush(Peer& peer);
  size_t pieceBytes_;
  std::vector<Peer> peers_;
};

}  // namespace ornix::sim
