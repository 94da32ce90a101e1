#pragma once
// Telemetry datagrams as the drone writes them: a 16-byte head (header word, state word, sequence
// number, vision flag), option frames (uint16 tag, uint16 size including the frame, payload), and a
// checksum option last. Little-endian throughout.

#include <cstdint>
#include <string>

namespace ornix::sim {

constexpr uint32_t kNavdataHeader = 0x55667788;
constexpr uint16_t kOptionDemo = 0;
constexpr uint16_t kOptionMagneto = 22;
constexpr uint16_t kOptionChecksum = 0xFFFF;
constexpr uint16_t kDemoOptionSize = 148;
constexpr uint16_t kMagnetoOptionSize = 75;
constexpr uint16_t kChecksumOptionSize = 8;

// Bits of the state word.
constexpr uint32_t kStateFlying = 1u << 0;
constexpr uint32_t kStateVision = 1u << 2;
constexpr uint32_t kStateAltitudeControl = 1u << 4;
constexpr uint32_t kStateCommandAck = 1u << 6;
constexpr uint32_t kStateCamera = 1u << 7;
constexpr uint32_t kStateNavdataDemo = 1u << 10;
constexpr uint32_t kStateBootstrap = 1u << 11;
constexpr uint32_t kStateBatteryLow = 1u << 15;
constexpr uint32_t kStateThreadsRunning = 0x1Fu << 23;  // firmware, command, telemetry, video, sensors
constexpr uint32_t kStateComWatchdog = 1u << 30;
constexpr uint32_t kStateEmergency = 1u << 31;

// Flight phases written in the high half of the demo option's control state.
enum class ControlState : uint16_t {
  Default = 0,
  Landed = 2,
  Flying = 3,
  Hovering = 4,
  TakingOff = 6,
  Landing = 8
};

struct DemoFields {
  ControlState controlState = ControlState::Landed;
  uint32_t battery = 100;        // percent
  float pitch = 0;               // millidegrees, nose down negative
  float roll = 0;                // millidegrees, right wing down positive
  float yaw = 0;                 // millidegrees, -180000..180000
  int32_t altitude = 0;          // millimetres
  float vx = 0, vy = 0, vz = 0;  // millimetres per second: forward, right, up
};

// The sum of every byte, as the checksum option carries it.
uint32_t NavdataChecksum(const std::string& bytes);

// Head and checksum only: what the drone sends until it is told which telemetry to send.
std::string BuildBootstrapNavdata(uint32_t stateWord, uint32_t sequence);

// Head, demo option, the magnetometer option when asked for, checksum. `headingDegrees` places
// the magnetometer components so that their angle gives that compass heading.
std::string BuildDemoNavdata(uint32_t stateWord, uint32_t sequence, const DemoFields& demo, bool withMagneto,
                             float headingDegrees);

}  // namespace ornix::sim
