#pragma once
// Telemetry datagrams into the drone state, and the drone state into the texts the window shows.
// Plain C++: the window thread feeds it the datagram and the tick, and draws what comes back.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/debug_log.h"
#include "base/number_format.h"
#include "link/battery_warning.h"

namespace ornix {

// Option tags of the telemetry stream that the program reads.
inline constexpr uint16_t kNavOptionDemo = 0;
inline constexpr uint16_t kNavOptionMagneto = 22;
inline constexpr uint16_t kNavOptionChecksum = 0xFFFF;  // the last option of a datagram

// Layout of the datagram's fixed head: the state word, then the frame of the demo option.
inline constexpr size_t kNavStateOffset = 4;
inline constexpr size_t kNavFirstOptionOffset = 16;
inline constexpr size_t kNavOptionFrameSize = 4;  // uint16 tag, uint16 size
inline constexpr size_t kNavDemoPayloadSize = 144;
inline constexpr size_t kNavMagnetoKeptSize = 71;
// The smallest datagram that holds the state word and a whole demo option.
inline constexpr size_t kNavMinDecodableSize =
    kNavFirstOptionOffset + kNavOptionFrameSize + kNavDemoPayloadSize;

// Only telemetry older than this is replaced, so the panel changes at most ten times a second.
inline constexpr uint32_t kNavDecodeIntervalMs = 100;

// The payload of the demo option, kept as received; the fields are read on demand.
struct NavDemo {
  std::array<uint8_t, kNavDemoPayloadSize> bytes{};

  uint32_t Battery() const;  // charge level
  float Pitch() const;       // millidegrees
  float Roll() const;        // millidegrees
  float Yaw() const;         // millidegrees
  int32_t Altitude() const;  // thousandths of the shown unit
  float Vx() const;          // speed along x, hundredths of the shown unit
  float Vy() const;          // speed along y, hundredths of the shown unit
  float Vz() const;          // vertical speed
};

// The start of the magnetometer option's payload; the heading comes from two of its components.
struct NavMagneto {
  std::array<uint8_t, kNavMagnetoKeptSize> bytes{};

  float M1() const;
  float M2() const;
};

// The drone as the last telemetry described it; all zero until the first datagram.
struct NavdataState {
  uint32_t navState = 0;  // state word; bit 0 set while flying
  NavDemo demo;
  NavMagneto magneto;
  uint16_t navOptionTag = 0;  // frame of the option read last
  uint16_t navOptionSize = 0;

  bool Flying() const { return (navState & 1u) != 0; }
};

// Walks the options that start at `position`, copying the demo and magnetometer options into
// `state`. Reads nothing outside `datagram`, whatever the option sizes claim: the walk ends at
// the checksum option, at an option smaller than its own frame, or when fewer than 4 bytes remain.
// A demo option shorter than its usual size replaces only the bytes it carries. A magnetometer
// option replaces the whole reading (missing bytes as zero) when it carries both components the
// heading needs; otherwise it is ignored, so a broken option never turns the heading to north.
void WalkNavdataOptions(std::span<const uint8_t> datagram, size_t position, NavdataState& state);

// Heading in degrees (0..360) and the code of the arrow that points north as seen from the nose.
struct CompassReading {
  float heading = 0;
  uint8_t arrow = 241;
};

// From the two horizontal magnetometer components. A reading that gives no number (NaN) counts as
// no reading: heading 0, arrow up.
CompassReading CompassHeading(float m1, float m2);

// The arrow code for a heading: eight sectors of 45 degrees, each closed on its clockwise end.
uint8_t NorthArrow(float heading);

// The arrow code as UTF-8 text ("↑", "↖", ...); empty for a code that is no arrow.
std::string_view ArrowText(uint8_t arrow);

// Integer values of the flight-data overlay; the window adds the Wi-Fi quality and elapsed time.
struct OsdFlightData {
  int heading = 0;
  int altitude = 0;
  int vx = 0;
  int vy = 0;
  int battery = 0;
};

// What a decoded datagram changes on the main window: the indicator labels' texts and the overlay.
struct NavIndicators {
  std::string battery;
  std::string altitude;
  std::string vx;
  std::string vy;
  std::string heading;  // whole degrees
  std::string northArrow;
  OsdFlightData osd;
  BatteryAlarm batteryAlarm = BatteryAlarm::None;  // set by the session
};

// Decodes telemetry datagrams on the window thread, at most one per 100 ms. `lastNavdataTick` is
// the link's liveness clock, shared with the supervisor: it moves only when a datagram is decoded.
class NavdataDecoder {
 public:
  NavdataDecoder(uint32_t& lastNavdataTick, DebugLog& log, NumberFormat numberFormat)
      : lastNavdataTick_(lastNavdataTick), log_(log), numberFormat_(numberFormat) {}

  // One received datagram at tick `now`. Any datagram long enough refreshes the state word; a
  // datagram whose first option is the demo option is decoded when the last decode is more than
  // 100 ms old, and then the texts to show come back. Nothing comes back otherwise.
  std::optional<NavIndicators> HandleDatagram(std::span<const uint8_t> datagram, uint32_t now);

  const NavdataState& State() const { return state_; }

 private:
  NavIndicators Indicators() const;

  NavdataState state_;
  uint32_t& lastNavdataTick_;
  DebugLog& log_;
  NumberFormat numberFormat_;
};

}  // namespace ornix
