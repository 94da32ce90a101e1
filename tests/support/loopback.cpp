#include "support/loopback.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace ornix::testing {
namespace {

sockaddr_in AddressOf(const std::string& address, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  // The top byte of the address in host order must be 127; any other address throws before
  // anything is bound.
  if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1 || (ntohl(a.sin_addr.s_addr) >> 24) != 127)
    throw std::invalid_argument("tests bind loopback addresses only: " + address);
  return a;
}

int BoundSocket(int type, const std::string& address, uint16_t port) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const sockaddr_in a = AddressOf(address, port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot bind " + address + ":" + std::to_string(port));
  }
  return fd;
}

bool Readable(int fd, std::chrono::milliseconds timeout) {
  pollfd p{fd, POLLIN, 0};
  // poll returns 1 when the single descriptor is ready; both 0 (timeout) and -1 (error) count as
  // not readable.
  return ::poll(&p, 1, static_cast<int>(timeout.count())) == 1;
}

}  // namespace

// known stays false until the first datagram is received, and until then ReplyToLastSender sends
// nothing.
struct UdpListener::Peer {
  sockaddr_in address{};
  bool known = false;
};

UdpListener::UdpListener(const std::string& address, uint16_t port)
    : fd_(BoundSocket(SOCK_DGRAM, address, port)), lastSender_(new Peer) {}

uint16_t UdpListener::Port() const {
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length);
  // For port 0 the system chooses the port, and getsockname reports which one it chose.
  return ntohs(bound.sin_port);
}

UdpListener::~UdpListener() {
  ::close(fd_);
  delete lastSender_;
}

std::optional<std::string> UdpListener::Receive(std::chrono::milliseconds timeout) {
  if (!Readable(fd_, timeout)) return std::nullopt;
  // 65536 bytes is enough for any UDP datagram, so none is cut short.
  char buffer[65536];
  socklen_t length = sizeof lastSender_->address;
  const ssize_t n =
      ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&lastSender_->address), &length);
  if (n < 0) return std::nullopt;
  lastSender_->known = true;
  return std::string(buffer, static_cast<size_t>(n));
}

void UdpListener::ReplyToLastSender(const std::string& bytes) {
  if (!lastSender_->known) return;
  ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&lastSender_->address),
           sizeof lastSender_->address);
}

TcpListener::TcpListener(const std::string& address, uint16_t port)
    : fd_(BoundSocket(SOCK_STREAM, address, port)) {
  ::listen(fd_, 8);
}

TcpListener::~TcpListener() { ::close(fd_); }

int TcpListener::Accept(std::chrono::milliseconds timeout) {
  if (!Readable(fd_, timeout)) return -1;
  // Checking readability first keeps accept4 from blocking; accept4 itself also returns -1 on
  // failure.
  return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

std::vector<StreamFrame> ReadVideo(const std::string& address, size_t count,
                                   const std::function<void()>& onConnected) {
  // Reads `length` little-endian bytes at `at`, shifting the highest byte in first. For example,
  // bytes 10 27 at offset 6 give 0x2710 = 10000.
  const auto le = [](const std::string& bytes, size_t at, int length) {
    uint32_t v = 0;
    for (int i = length - 1; i >= 0; --i)
      v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return v;
  };
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in a = AddressOf(address, 5555);
  // A failed connect is recorded as a test failure without leaving the function.
  EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
  if (onConnected) onConnected();
  std::string bytes;
  std::vector<StreamFrame> frames;
  // The whole read has a 20 s deadline, and each wait for more data is capped at 5 s.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (frames.size() < count && std::chrono::steady_clock::now() < end &&
         Readable(fd, std::chrono::milliseconds(5000))) {
    char buffer[65536];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    // Every frame completed by this read gets the same arrival time, taken just after its last
    // byte came in.
    const auto arrival = std::chrono::steady_clock::now();
    // Twelve bytes cover the header-size field at offset 6 and the payload-size field at offsets
    // 8–11. A frame is cut off only once its header and payload are both buffered, and any
    // remaining bytes wait for the next read.
    while (bytes.size() >= 12 && frames.size() < count) {
      EXPECT_EQ(bytes.substr(0, 4), "PaVE");
      const size_t headerSize = le(bytes, 6, 2), payloadSize = le(bytes, 8, 4);
      if (bytes.size() < headerSize + payloadSize) break;
      frames.push_back({bytes.substr(0, headerSize), bytes.substr(headerSize, payloadSize), arrival});
      bytes.erase(0, headerSize + payloadSize);
    }
  }
  ::close(fd);
  return frames;
}

bool WriteAll(int fd, const void* bytes, size_t length) {
  const char* p = static_cast<const char*>(bytes);
  while (length > 0) {
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. send may write only part of the
    // buffer, so the loop moves past what was sent, and a return of 0 or less ends with false.
    const ssize_t n = ::send(fd, p, length, MSG_NOSIGNAL);
    if (n <= 0) return false;
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

void CloseSocket(int fd) {
  // Negative descriptors, such as the -1 from a failed Accept, are skipped.
  if (fd >= 0) ::close(fd);
}

}  // namespace ornix::testing
