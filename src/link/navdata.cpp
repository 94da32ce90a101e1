/*
 * Decodes the drone's telemetry datagrams into a NavdataState, then turns that state into
 * indicator text and on-screen numbers. HandleDatagram reads the state word and the first option's
 * header. It decodes at most once per kNavDecodeIntervalMs, and only when that first option is the
 * demo option. It then copies the demo payload and walks the following options with
 * WalkNavdataOptions to pick up the magnetometer. NavDemo and NavMagneto read little-endian fields
 * at fixed offsets in their stored payloads. CompassHeading turns the two magnetometer components
 * into degrees, NorthArrow turns degrees into one of eight codes, and ArrowText turns a code into
 * a glyph.
 */
#include "link/navdata.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "base/clock.h"

namespace ornix {
namespace {

// The drone writes little-endian whatever the host is; assembling bytes avoids unaligned reads.
uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The 32 bits are reinterpreted as a float without aliasing the byte buffer.
float LoadF32(const uint8_t* p) { return std::bit_cast<float>(LoadU32(p)); }

// Both magnetometer components lie inside the first 26 bytes of the option's payload.
constexpr size_t kMagnetoM1Offset = 18;
constexpr size_t kMagnetoM2Offset = 22;
// The smallest magnetometer payload accepted is 26 bytes: M2 starts at offset 22 and is 4 bytes
// long.
constexpr size_t kMagnetoNeeded = kMagnetoM2Offset + 4;

// Nearest integer, ties to even. Telemetry floats can be anything, so a value with no integer
// (NaN) gives 0 and one beyond int's range is held at its limit instead of overflowing.
int RoundToInt(double value) {
  if (std::isnan(value)) return 0;
  // nearbyint follows the current rounding mode, whose default is nearest with ties to even, so
  // 2.5 gives 2 and 3.5 gives 4.
  const double rounded = std::nearbyint(value);
  // The value is clamped before the cast, because converting an out-of-range double to int is
  // undefined.
  if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(rounded);
}

}  // namespace

uint32_t NavDemo::Battery() const { return LoadU32(bytes.data() + 4); }
float NavDemo::Pitch() const { return LoadF32(bytes.data() + 8); }
float NavDemo::Roll() const { return LoadF32(bytes.data() + 12); }
float NavDemo::Yaw() const { return LoadF32(bytes.data() + 16); }
// The field is read as unsigned and then reinterpreted as signed, so the altitude can go below
// zero.
int32_t NavDemo::Altitude() const { return static_cast<int32_t>(LoadU32(bytes.data() + 20)); }
float NavDemo::Vx() const { return LoadF32(bytes.data() + 24); }
float NavDemo::Vy() const { return LoadF32(bytes.data() + 28); }
float NavDemo::Vz() const { return LoadF32(bytes.data() + 32); }

float NavMagneto::M1() const { return LoadF32(bytes.data() + kMagnetoM1Offset); }
float NavMagneto::M2() const { return LoadF32(bytes.data() + kMagnetoM2Offset); }

void WalkNavdataOptions(std::span<const uint8_t> datagram, size_t position, NavdataState& state) {
  // The first test keeps the subtraction from wrapping when an earlier option's size carried the
  // position past the end. The walk stops once fewer bytes than a frame header remain.
  while (position <= datagram.size() && datagram.size() - position >= kNavOptionFrameSize) {
    const uint8_t* frame = datagram.data() + position;
    state.navOptionTag = LoadU16(frame);
    state.navOptionSize = LoadU16(frame + 2);
    // A size smaller than its own header cannot describe an option, and a size of 0 would never
    // advance the position, so the walk ends here, as it does at the checksum option.
    if (state.navOptionSize < kNavOptionFrameSize || state.navOptionTag == kNavOptionChecksum) return;

    // The payload as far as both the option's own size and the datagram reach.
    const uint8_t* payload = frame + kNavOptionFrameSize;
    // A truncated datagram is read only up to its end. For example, an option claiming 100 bytes
    // with 40 bytes left after its header gives 40.
    const size_t available = std::min<size_t>(state.navOptionSize - kNavOptionFrameSize,
                                              datagram.size() - position - kNavOptionFrameSize);
    if (state.navOptionTag == kNavOptionDemo) {
      // A short demo payload overwrites only its leading bytes; the remaining bytes keep their
      // earlier values.
      std::memcpy(state.demo.bytes.data(), payload, std::min(available, state.demo.bytes.size()));
    } else if (state.navOptionTag == kNavOptionMagneto && available >= kMagnetoNeeded) {
      const size_t kept = std::min(available, state.magneto.bytes.size());
      // The magnetometer buffer is zeroed first, so bytes missing from a short payload read as
      // zero rather than as leftovers from a previous datagram.
      state.magneto.bytes.fill(0);
      std::memcpy(state.magneto.bytes.data(), payload, kept);
    }
    // The position advances by the option's declared size, which includes its header.
    position += state.navOptionSize;
  }
}

CompassReading CompassHeading(float m1, float m2) {
  // Extended precision, so the sector boundaries fall where the exact angle puts them.
  constexpr long double kDegreesPerRadian = 180.0L / std::numbers::pi_v<long double>;
  long double heading = 0;
  // The quadrant is chosen by the sign of m2. For example, m1=1 and m2=1 give 90-45 = 45 degrees,
  // while m1=1 and m2=-1 give 270+45 = 315. With m2 at zero, the heading is 180 when m1 is
  // negative and 0 otherwise.
  if (m2 > 0) {
    heading = 90.0L - std::atan(static_cast<long double>(m1) / m2) * kDegreesPerRadian;
  } else if (m2 < 0) {
    heading = 270.0L - std::atan(static_cast<long double>(m1) / m2) * kDegreesPerRadian;
  } else if (m1 < 0) {
    heading = 180.0L;
  }
  CompassReading reading;
  // A NaN component makes the heading NaN, and then the reading keeps CompassReading's default
  // members.
  if (std::isnan(heading)) return reading;
  reading.heading = static_cast<float>(heading);
  reading.arrow = NorthArrow(reading.heading);
  return reading;
}

uint8_t NorthArrow(float h) {
  // The heading falls into eight 45-degree sectors centred on the compass points. A boundary value
  // goes to the lower sector, so 67.5 gives 245, except at north, which takes both 22.5 and 337.5.
  if (h <= 22.5f || h >= 337.5f) return 241;
  if (h <= 67.5f) return 245;
  if (h <= 112.5f) return 239;
  if (h <= 157.5f) return 247;
  if (h <= 202.5f) return 242;
  if (h <= 247.5f) return 248;
  if (h <= 292.5f) return 240;
  return 246;
}

// Any code other than the eight NorthArrow returns gives an empty string.
std::string_view ArrowText(uint8_t arrow) {
  switch (arrow) {
    case 241:
      return "\u2191";  // up
    case 245:
      return "\u2196";  // up-left
    case 239:
      return "\u2190";  // left
    case 247:
      return "\u2199";  // down-left
    case 242:
      return "\u2193";  // down
    case 248:
      return "\u2198";  // down-right
    case 240:
      return "\u2192";  // right
    case 246:
      return "\u2197";  // up-right
    default:
      return {};
  }
}

std::optional<NavIndicators> NavdataDecoder::HandleDatagram(std::span<const uint8_t> datagram, uint32_t now) {
  // A datagram too short for the demo option must not be decoded from what an earlier one left.
  state_.navOptionTag = 255;
  if (datagram.size() >= kNavMinDecodableSize) {
    state_.navState = LoadU32(datagram.data() + kNavStateOffset);
    state_.navOptionTag = LoadU16(datagram.data() + kNavFirstOptionOffset);
    state_.navOptionSize = LoadU16(datagram.data() + kNavFirstOptionOffset + 2);
  }
  // Decoding is throttled. A datagram that arrives within kNavDecodeIntervalMs of the last decoded
  // one is dropped even if it is well formed, and lastNavdataTick_ moves only when a datagram is
  // decoded.
  if (TicksSince(now, lastNavdataTick_) <= kNavDecodeIntervalMs || state_.navOptionTag != kNavOptionDemo)
    return std::nullopt;

  lastNavdataTick_ = now;
  const size_t demoOffset = kNavFirstOptionOffset + kNavOptionFrameSize;
  // The demo payload is taken from its fixed position after the first option's header, whatever
  // size that header declares.
  std::memcpy(state_.demo.bytes.data(), datagram.data() + demoOffset, kNavDemoPayloadSize);
  // The walk resumes at kNavMinDecodableSize and refreshes the magnetometer from any option it
  // finds there.
  WalkNavdataOptions(datagram, kNavMinDecodableSize, state_);
  log_(kLogUdp5554In, "U5554i : Tag0 data received");
  return Indicators();
}

NavIndicators NavdataDecoder::Indicators() const {
  const NavDemo& demo = state_.demo;
  const CompassReading compass = CompassHeading(state_.magneto.M1(), state_.magneto.M2());
  // Altitude is divided by 1000, so 1500 gives 1.5; the speeds are divided by 100.
  const double altitude = demo.Altitude() / 1000.0;
  const double vx = demo.Vx() / 100.0;
  const double vy = demo.Vy() / 100.0;
  const auto label = [this](double value, int digits) {
    return FormatFloatLocal(value, FloatFormat::Fixed, 5, digits, numberFormat_);
  };

  NavIndicators shown;
  shown.battery = std::to_string(demo.Battery());
  shown.altitude = label(altitude, 1);
  shown.vx = label(vx, 1);
  shown.vy = label(vy, 1);
  shown.heading = label(compass.heading, 0);
  shown.northArrow = std::string(ArrowText(compass.arrow));
  // The on-screen display takes integers. For example, a heading of 359.6 gives 360, and an
  // altitude of 2.5 gives 2 because ties go to even.
  shown.osd.heading = RoundToInt(compass.heading);
  shown.osd.altitude = RoundToInt(altitude);
  shown.osd.vx = RoundToInt(vx);
  shown.osd.vy = RoundToInt(vy);
  // A battery value above int's maximum is clamped rather than wrapping to a negative number.
  shown.osd.battery = static_cast<int>(std::min<uint32_t>(demo.Battery(), std::numeric_limits<int>::max()));
  return shown;
}

}  // namespace ornix
