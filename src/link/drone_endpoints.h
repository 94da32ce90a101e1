#pragma once
// Where the drone is: one IPv4 address, four fixed ports.

#include <cstdint>
#include <string>
#include <string_view>

namespace ornix {

struct DroneEndpoints {
  static constexpr const char* kDefaultHost = "192.168.1.1";
  static constexpr uint16_t kCommandPort = 5556;  // UDP, AT command lines out
  static constexpr uint16_t kNavdataPort = 5554;  // UDP, telemetry in (after a one-byte wake-up)
  static constexpr uint16_t kConfigPort = 5559;   // TCP, configuration text in
  static constexpr uint16_t kVideoPort = 5555;    // TCP, video frames in

  std::string host = kDefaultHost;

  // "host:5555", the form the video source takes.
  std::string VideoAddress() const { return host + ":" + std::to_string(kVideoPort); }
};

// True for a dotted-quad IPv4 address such as "192.168.1.1".
bool IsDottedIPv4(std::string_view text);

}  // namespace ornix
