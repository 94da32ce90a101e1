#pragma once
// The two ways every part of the program talks to the drone: the seam that pilot input and the
// settings windows send through, so their rules are tested without a socket.

#include <string_view>

namespace ornix {

class CommandSender {
 public:
  virtual ~CommandSender() = default;
  // Plain send: every "#" of the template becomes the next sequence number, a carriage return ends
  // the line and one datagram goes out.
  virtual void SendCmd(std::string_view commandTemplate) = 0;
  // Configuration send: the session's identifier line, then the template, numbered in turn, in one
  // datagram.
  virtual void SendConfigCmd(std::string_view commandTemplate) = 0;
};

// Where a command line goes: one datagram of exactly these bytes, fire-and-forget.
class DatagramSender {
 public:
  virtual ~DatagramSender() = default;
  virtual void SendText(std::string_view text) = 0;
};

}  // namespace ornix
