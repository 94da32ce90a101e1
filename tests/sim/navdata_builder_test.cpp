// The simulator's telemetry against the framing of datagrams captured from a real drone.
#include "sim/navdata_builder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

#include "support/fixtures.h"

namespace ornix::sim {
namespace {

using ornix::testing::ReadFixture;

// Little-endian 16-bit read: the byte at `at` is the low byte.
uint16_t U16(const std::string& d, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8);
}
// Little-endian 32-bit read that builds the value from the highest byte down. For example, bytes
// 88 77 66 55 give 0x55667788.
uint32_t U32(const std::string& d, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(d[at + i]);
  return v;
}
// Reinterprets the same four bytes as a float without any numeric conversion.
float F32(const std::string& d, size_t at) { return std::bit_cast<float>(U32(d, at)); }

// One option frame: its tag, its size counted from its own 4-byte head, and its offset in the
// datagram.
struct Option {
  uint16_t tag, size;
  size_t at;
};

// Walks the option frames as a strict reader would: every option inside the datagram, the
// checksum option last and ending exactly at the datagram's end.
std::vector<Option> WalkOptions(const std::string& d) {
  std::vector<Option> options;
  // Options start after the 16-byte head. Per the tests below, that head holds the header word,
  // state, sequence number and vision flag.
  size_t at = 16;
  while (at + 4 <= d.size()) {
    const Option o{U16(d, at), U16(d, at + 2), at};
    EXPECT_GE(o.size, 4) << "option at " << at;
    EXPECT_LE(at + o.size, d.size()) << "option at " << at;
    options.push_back(o);
    // A size below 4 would never move `at` forward, so the walk stops there as well as at the
    // checksum.
    if (o.tag == kOptionChecksum || o.size < 4) break;
    at += o.size;
  }
  EXPECT_FALSE(options.empty());
  if (!options.empty()) {
    EXPECT_EQ(options.back().tag, kOptionChecksum);
    EXPECT_EQ(options.back().at + options.back().size, d.size());
  }
  return options;
}

bool ChecksumValid(const std::string& d, const Option& checksum) {
  // A checksum option is 8 bytes: a 4-byte head and a 4-byte value. The value must equal
  // NavdataChecksum over every byte before the option.
  return checksum.size == 8 && U32(d, checksum.at + 4) == NavdataChecksum(d.substr(0, checksum.at));
}

// The heading a ground station's compass reads from the magnetometer components.
double CompassHeading(float m1, float m2) {
  // atan gives an angle in (-90, 90) degrees, and the sign of m2 picks the half-circle. For
  // example, m1=1, m2=1 gives a=45 and a result of 45. m1=1, m2=-1 gives a=-45 and a result of
  // 270+45=315. When m2 is 0, only the sign of m1 decides between 0 and 180.
  const double a = std::atan(static_cast<double>(m1) / m2) * 180.0 / std::numbers::pi;
  if (m2 > 0) return 90 - a;
  if (m2 < 0) return 270 - a;
  return m1 < 0 ? 180 : 0;
}

TEST(NavdataChecksum, AgreesWithCapturedDatagrams) {
  for (const char* name : {"navdata-demo-flying.bin", "navdata-full-all-options.bin"}) {
    const std::string d = ReadFixture(name);
    const auto options = WalkOptions(d);
    ASSERT_FALSE(options.empty());
    EXPECT_TRUE(ChecksumValid(d, options.back())) << name;
  }
  // The edited capture still frames correctly, so only the checksum comparison can reject it.
  const std::string edited = ReadFixture("navdata-demo-edited-bad-checksum.bin");
  EXPECT_FALSE(ChecksumValid(edited, WalkOptions(edited).back()));
}

TEST(BuildDemoNavdata, FramedLikeACapturedDemoDatagram) {
  const std::string captured = ReadFixture("navdata-demo-flying.bin");
  const auto capturedOptions = WalkOptions(captured);
  const uint32_t state = kStateThreadsRunning | kStateNavdataDemo | kStateFlying;
  // The arguments are the state, the sequence number 6069, default demo fields, a magnetometer
  // option, and heading 0.
  const std::string d = BuildDemoNavdata(state, 6069, DemoFields{}, /*withMagneto=*/true, 0);

  EXPECT_EQ(d.substr(0, 4), captured.substr(0, 4));  // header word
  EXPECT_EQ(U32(d, 4), state);
  EXPECT_EQ(U32(d, 8), 6069u);
  EXPECT_EQ(U32(d, 12), U32(captured, 12));  // vision flag
  const auto options = WalkOptions(d);
  // With the magnetometer asked for, the options are demo, magnetometer and checksum, in that
  // order.
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].tag, capturedOptions[0].tag);
  EXPECT_EQ(options[0].size, capturedOptions[0].size);
  EXPECT_EQ(options[0].at, 16u);
  EXPECT_EQ(options[1].tag, kOptionMagneto);
  EXPECT_TRUE(ChecksumValid(d, options[2]));

  // The magnetometer option has the size and place of the capture's option 22.
  const std::string full = ReadFixture("navdata-full-all-options.bin");
  // The captured full datagram holds many options. Only its magnetometer option is compared, and
  // only by size.
  for (const Option& o : WalkOptions(full)) {
    if (o.tag == kOptionMagneto) {
      EXPECT_EQ(o.size, options[1].size);
    }
  }
}

TEST(BuildDemoNavdata, PutsDemoFieldsWhereTheCaptureHasThem) {
  DemoFields f;
  f.controlState = ControlState::Flying;
  f.battery = 76;
  f.pitch = -92;
  f.roll = -440;
  f.yaw = 14668;
  f.altitude = 534;
  f.vx = 268.5f;
  f.vy = -195.25f;
  f.vz = 12;
  // State 0, sequence 1 and no magnetometer. The fields from control state through altitude are
  // chosen so their bytes at 20 to 40 equal the capture's. The velocities are instead checked as
  // plain values.
  const std::string d = BuildDemoNavdata(0, 1, f, false, 0);
  const std::string captured = ReadFixture("navdata-demo-flying.bin");
  EXPECT_EQ(U32(d, 20), U32(captured, 20));                                       // control state: flying
  EXPECT_EQ(U32(d, 24), U32(captured, 24));                                       // battery
  for (size_t at : {28, 32, 36}) EXPECT_EQ(F32(d, at), F32(captured, at)) << at;  // pitch, roll, yaw
  EXPECT_EQ(U32(d, 40), U32(captured, 40));                                       // altitude
  EXPECT_FLOAT_EQ(F32(d, 44), 268.5f);
  EXPECT_FLOAT_EQ(F32(d, 48), -195.25f);
  EXPECT_FLOAT_EQ(F32(d, 52), 12.0f);
  const auto options = WalkOptions(d);
  ASSERT_EQ(options.size(), 2u);  // no magnetometer unless asked for
  EXPECT_TRUE(ChecksumValid(d, options[1]));
}

TEST(BuildDemoNavdata, MagnetometerGivesTheSimulatedHeading) {
  for (float heading : {0.0f, 10.0f, 45.0f, 89.5f, 90.0f, 135.0f, 180.0f, 200.0f, 270.0f, 300.0f, 359.0f}) {
    const std::string d = BuildDemoNavdata(0, 1, DemoFields{}, true, heading);
    // The magnetometer payload starts after the 16-byte head, the demo option and the magnetometer
    // option's own 4-byte head. m1 and m2 lie 18 and 22 bytes into that payload.
    const size_t payload = 16 + kDemoOptionSize + 4;
    const float m1 = F32(d, payload + 18), m2 = F32(d, payload + 22);
    double read = CompassHeading(m1, m2);
    // Near a full turn, a heading such as 359 may read back just above 0, so such a reading is
    // moved up by 360 before comparing.
    if (heading > 350 && read < 10) read += 360;
    EXPECT_NEAR(read, heading, 0.01) << "m1 " << m1 << " m2 " << m2;
  }
}

TEST(BuildBootstrapNavdata, HeadAndChecksumOnly) {
  const uint32_t state = kStateThreadsRunning | kStateBootstrap;
  const std::string d = BuildBootstrapNavdata(state, 3);
  // 16-byte head plus an 8-byte checksum option and nothing else, giving 24 bytes.
  ASSERT_EQ(d.size(), 24u);
  EXPECT_EQ(U32(d, 0), kNavdataHeader);
  EXPECT_EQ(U32(d, 4), state);
  EXPECT_EQ(U32(d, 8), 3u);
  EXPECT_EQ(U32(d, 12), 1u);
  const auto options = WalkOptions(d);
  ASSERT_EQ(options.size(), 1u);
  EXPECT_TRUE(ChecksumValid(d, options[0]));
}

}  // namespace
}  // namespace ornix::sim
