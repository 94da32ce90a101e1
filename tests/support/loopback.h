#pragma once
// Loopback peers for tests. Every test binds its own 127.0.0.0/8 address so tests run in
// parallel; blocks by test folder: base 127.0.1.x, link 127.0.2.x, config 127.0.3.x,
// video 127.0.4.x, sim 127.0.5.x, app 127.0.6.x, input 127.0.7.x, end-to-end 127.0.8.x.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ornix::testing {

// A UDP socket bound to address:port that a test reads datagrams from.
class UdpListener {
 public:
  UdpListener(const std::string& address, uint16_t port);
  ~UdpListener();
  UdpListener(const UdpListener&) = delete;
  UdpListener& operator=(const UdpListener&) = delete;

  // The next datagram, or nothing when none comes within the timeout.
  std::optional<std::string> Receive(std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));
  // Sends to whoever sent the last datagram received.
  void ReplyToLastSender(const std::string& bytes);
  int fd() const { return fd_; }
  // The port bound: the one asked for, or the one the system chose for port 0.
  uint16_t Port() const;

 private:
  int fd_ = -1;
  struct Peer;
  Peer* lastSender_;
};

// A TCP listening socket on address:port; Accept hands out a connected socket (or -1).
class TcpListener {
 public:
  TcpListener(const std::string& address, uint16_t port);
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  int Accept(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

 private:
  int fd_ = -1;
};

// One frame of the drone's video port as a ground station reads it.
struct StreamFrame {
  std::string header, payload;
  std::chrono::steady_clock::time_point arrival;  // when its last byte was read
};

// Connects to TCP 5555 at `address` and cuts the byte stream (not the reads) into `count` frames
// behind their "PaVE" headers; fewer when the stream stops for 5 s, ends or 20 s pass.
// `onConnected` runs once the connection stands.
std::vector<StreamFrame> ReadVideo(const std::string& address, size_t count,
                                   const std::function<void()>& onConnected = {});

// Writes all bytes to a connected socket; false on error.
bool WriteAll(int fd, const void* bytes, size_t length);
void CloseSocket(int fd);

}  // namespace ornix::testing
