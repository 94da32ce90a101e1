/*
 * Checks the telemetry decoder, the compass helpers and the arrow helpers against captured fixture
 * datagrams and against datagrams built byte by byte. Datagram writes the fixed head and a first
 * option frame. AddOption appends frames whose size fields may disagree with the bytes after them.
 * The Put helpers store little-endian values at given offsets. The fixture's decoder reads and
 * writes lastNavdataTick, so tests set that field to place the throttle's start and read it to see
 * whether a decode happened. Feed moves a local clock on by 200 ms per call, which keeps every
 * call clear of the 100 ms throttle.
 */
#include "link/navdata.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "support/fake_clock.h"
#include "support/fixtures.h"

namespace ornix {
namespace {

using Bytes = std::vector<uint8_t>;

// The two formats differ only in the first character, which the labels use as the decimal
// separator: altitude 1234 shows as "1.2" with kDot and as "1,2" with kComma.
const NumberFormat kDot{'.', ':'};
const NumberFormat kComma{',', ':'};

// Copies the fixture file's text byte for byte into a vector, so it can be fed to HandleDatagram
// like a received datagram.
Bytes ReadFixture(const char* name) {
  const std::string bytes = testing::ReadFixture(name);
  return Bytes(bytes.begin(), bytes.end());
}

// Stores v little-endian at `at`, low byte first, so 0x1234 becomes 0x34 then 0x12; d must already
// be long enough, since operator[] does not grow the vector.
void PutU16(Bytes& d, size_t at, uint16_t v) {
  d[at] = v & 0xFF;
  d[at + 1] = v >> 8;
}
void PutU32(Bytes& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + i] = (v >> (8 * i)) & 0xFF;
}
// Stores the float's bit pattern through PutU32, so the decoder finds it in the same byte order as
// the integer fields.
void PutF32(Bytes& d, size_t at, float v) { PutU32(d, at, std::bit_cast<uint32_t>(v)); }

// Datagram offsets of the demo payload's fields.
constexpr size_t kBattery = 24, kAltitude = 40, kVx = 44, kVy = 48;

// A datagram with the fixed head and a demo option; `size` bytes in all, zero after the head.
Bytes Datagram(uint32_t stateWord, size_t size = kNavMinDecodableSize, uint16_t firstTag = kNavOptionDemo) {
  // The bytes start zeroed, so every demo field not written here reads as 0.
  Bytes d(size);
  // A size below the minimum yields an all-zero buffer with no head at all, which the decoder
  // rejects as too short.
  if (size >= kNavMinDecodableSize) {
    PutU32(d, 0, 0x55667788);
    PutU32(d, 4, stateWord);
    // The first option frame follows the 16-byte head, with its tag at 16 and its size at 18; 16 +
    // 148 gives the 164 bytes of the exactly-sized test below.
    PutU16(d, 16, firstTag);
    PutU16(d, 18, 148);
  }
  return d;
}

// Appends an option frame with `payload` bytes after it; the size field may claim otherwise.
void AddOption(Bytes& d, uint16_t tag, uint16_t sizeField, const Bytes& payload) {
  // Appends at the current end, so options follow in call order; the size field counts the 4-byte
  // frame too, as in 75 = 4 + 71 for a full magnetometer payload or 8 = 4 + 4 for the checksum.
  const size_t at = d.size();
  d.resize(at + 4);
  PutU16(d, at, tag);
  PutU16(d, at + 2, sizeField);
  d.insert(d.end(), payload.begin(), payload.end());
}

// A magnetometer payload of `length` bytes with m1 and m2 in place (when they fit).
Bytes MagnetoPayload(float m1, float m2, size_t length = 71) {
  // Built at least 26 bytes long so that m2 at offsets 22 to 25 can always be written, then cut to
  // `length`: a 24-byte payload keeps m1 whole and drops m2, and the 0xAB filler marks bytes that
  // came from this payload.
  Bytes p(std::max<size_t>(length, 26), 0xAB);
  PutF32(p, 18, m1);
  PutF32(p, 22, m2);
  p.resize(length);
  return p;
}

class NavdataDecoderTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so the clock, the log and lastNavdataTick all
  // exist before the decoder that is given them.
  testing::FakeClock clock;
  DebugLog log{clock, kDot};
  uint32_t lastNavdataTick = 0;
  NavdataDecoder decoder{lastNavdataTick, log, kDot};
  uint32_t now = 1000;

  // Feeds one datagram 200 ms after the previous call, so the throttle lets it through.
  std::optional<NavIndicators> Feed(const Bytes& d) {
    now += 200;
    return decoder.HandleDatagram(d, now);
  }
};

TEST_F(NavdataDecoderTest, DecodesACapturedDemoDatagramWhileFlying) {
  const auto shown = Feed(ReadFixture("navdata-demo-flying.bin"));
  ASSERT_TRUE(shown);
  EXPECT_EQ(decoder.State().navState, 0x0f8004f5u);
  EXPECT_TRUE(decoder.State().Flying());
  EXPECT_EQ(shown->battery, "76");
  EXPECT_EQ(shown->altitude, "0.5");  // 534 mm
  EXPECT_EQ(shown->vx, "2.7");        // 268.48
  EXPECT_EQ(shown->vy, "-2.0");       // -195.25
  // No magnetometer option yet: north straight ahead.
  EXPECT_EQ(shown->heading, "0");
  EXPECT_EQ(shown->northArrow, "\u2191");
  EXPECT_EQ(shown->osd.heading, 0);
  EXPECT_EQ(shown->osd.altitude, 1);
  EXPECT_EQ(shown->osd.vx, 3);
  EXPECT_EQ(shown->osd.vy, -2);
  EXPECT_EQ(shown->osd.battery, 76);
  // The walk went through option 16 to the checksum option.
  EXPECT_EQ(decoder.State().navOptionTag, kNavOptionChecksum);
  EXPECT_EQ(decoder.State().navOptionSize, 8);
  EXPECT_EQ(lastNavdataTick, now);
}

TEST_F(NavdataDecoderTest, DecodesTheHeadingOfACapturedFullDatagram) {
  const auto shown = Feed(ReadFixture("navdata-full-all-options.bin"));
  ASSERT_TRUE(shown);
  EXPECT_EQ(decoder.State().navState, 0x4f8000d0u);
  EXPECT_FALSE(decoder.State().Flying());
  EXPECT_EQ(shown->battery, "50");
  EXPECT_FLOAT_EQ(decoder.State().magneto.M1(), 145.08058f);
  EXPECT_FLOAT_EQ(decoder.State().magneto.M2(), -84.93736f);
  // 270 - atan(145.08 / -84.94) in degrees = 329.65
  EXPECT_EQ(shown->heading, "330");
  EXPECT_EQ(shown->osd.heading, 330);
  EXPECT_EQ(shown->northArrow, "\u2197");
  EXPECT_EQ(decoder.State().navOptionTag, kNavOptionChecksum);
}

TEST_F(NavdataDecoderTest, DecodesAtMostOneDatagramPer100Ms) {
  Bytes d = Datagram(1);
  // After the decode at 1000, the datagrams at 1060 and 1100 are 60 and 100 ms later and are
  // refused; the one at 1101 is 101 ms later and passes. A refused datagram still updates the
  // state word, but lastNavdataTick keeps the last decode.
  EXPECT_TRUE(decoder.HandleDatagram(d, 1000));
  PutU32(d, 4, 2);
  EXPECT_FALSE(decoder.HandleDatagram(d, 1060));
  EXPECT_EQ(decoder.State().navState, 2u) << "the state word is kept from every datagram";
  EXPECT_EQ(lastNavdataTick, 1000u);
  EXPECT_FALSE(decoder.HandleDatagram(d, 1100)) << "100 ms is not more than 100 ms";
  EXPECT_TRUE(decoder.HandleDatagram(d, 1101));
  EXPECT_EQ(lastNavdataTick, 1101u);
}

TEST_F(NavdataDecoderTest, ThrottleSurvivesTheTickCounterWrap) {
  // The unsigned difference wraps: from 0xFFFFFFC0 to 0x20 is 0x40 + 0x20 = 96 ms, which is
  // refused, and to 0x30 is 112 ms, which is decoded.
  lastNavdataTick = 0xFFFFFFC0u;
  EXPECT_FALSE(decoder.HandleDatagram(Datagram(0), 0x20));  // 96 ms later
  EXPECT_TRUE(decoder.HandleDatagram(Datagram(0), 0x30));   // 112 ms later
}

TEST_F(NavdataDecoderTest, AShortDatagramChangesNothing) {
  Bytes good = Datagram(7);
  PutU32(good, kBattery, 60);
  ASSERT_TRUE(Feed(good));
  const uint32_t decodedAt = lastNavdataTick;
  // One byte short of a whole demo option, though it starts like one.
  Bytes shortOne(good.begin(), good.end() - 1);
  // A different state word, so the check below proves that a short datagram does not even update
  // navState, unlike a throttled one.
  PutU32(shortOne, 4, 9);
  EXPECT_FALSE(Feed(shortOne));
  // An empty datagram is rejected in the same way.
  EXPECT_FALSE(Feed(Bytes{}));
  EXPECT_EQ(decoder.State().navState, 7u);
  EXPECT_EQ(decoder.State().demo.Battery(), 60u);
  EXPECT_EQ(lastNavdataTick, decodedAt);
}

TEST_F(NavdataDecoderTest, ADatagramOfExactly164BytesIsDecodedAndTheWalkEndsAtOnce) {
  Bytes d = Datagram(3);
  PutU32(d, kBattery, 42);
  const auto shown = Feed(d);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->battery, "42");
  // With no bytes after the demo option, the walk stops on that option and leaves its tag and 148
  // as the last option seen.
  EXPECT_EQ(decoder.State().navOptionTag, kNavOptionDemo);
  EXPECT_EQ(decoder.State().navOptionSize, 148);
}

TEST_F(NavdataDecoderTest, AFirstOptionOtherThanDemoOnlyUpdatesTheStateWord) {
  // Tag 3 comes first, so there are no labels, yet navState is still taken from the head.
  EXPECT_FALSE(Feed(Datagram(0x11, 200, 3)));
  EXPECT_EQ(decoder.State().navState, 0x11u);
  EXPECT_EQ(lastNavdataTick, 0u) << "telemetry without a demo option counts as silence";
}

TEST_F(NavdataDecoderTest, LogsOneLinePerDecode) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("ornix-navdata-" + std::to_string(::getpid()) + ".log"))
          .string();
  ASSERT_TRUE(log.Restart(path, kLogUdp5554In));
  // Only the first of the three calls is decoded: 1050 is 50 ms later and throttled, and the
  // 100-byte datagram at 1200 is too short. The log therefore holds one line, stamped by the fake
  // clock.
  decoder.HandleDatagram(Datagram(0), 1000);
  decoder.HandleDatagram(Datagram(0), 1050);
  decoder.HandleDatagram(Datagram(0, 100), 1200);
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text, "00:00:00:000 U5554i : Tag0 data received\r\n");
  std::filesystem::remove(path);
}

// One row per label check. The same vx goes into both velocity fields, so vx and vy must come out
// alike.
struct LabelCase {
  int32_t altitude;
  float vx;
  NumberFormat format;
  const char* altitudeText;
  int altitudeOsd;
  const char* vxText;
  int vxOsd;
};

TEST_F(NavdataDecoderTest, LabelsShowOneDecimalAndTheOverlayRoundsTiesToEven) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  // Altitude shows millimetres as metres and velocity is divided by 100, so 1234 gives "1.2" and
  // -250 gives "-2.5". The overlay rounds ties to even: 2.5 to 2, 3.5 to 4, -1.5 to -2 and 0.5 to
  // 0. -4 gives -0.04, shown as "0.0" with no sign. Extremes switch to exponent form and the
  // overlay clamps to int. NaN shows as "NAN" with overlay 0.
  const LabelCase cases[] = {
      {1234, -250.0f, kDot, "1.2", 1, "-2.5", -2},
      {1234, -250.0f, kComma, "1,2", 1, "-2,5", -2},
      {2500, 350.0f, kDot, "2.5", 2, "3.5", 4},
      {-1500, 50.0f, kDot, "-1.5", -2, "0.5", 0},
      {0, -4.0f, kDot, "0.0", 0, "0.0", 0},
      {INT32_MAX, 1e30f, kDot, "2.1475E+06", 2147484, "1.0000E+28", INT_MAX},
      {INT32_MIN, -1e30f, kDot, "-2.1475E+06", -2147484, "-1.0000E+28", INT_MIN},
      {0, kNaN, kDot, "0.0", 0, "NAN", 0},
  };
  for (const auto& c : cases) {
    // A fresh decoder per row applies that row's format. It shares lastNavdataTick with the
    // fixture decoder, which is why now keeps moving on by 200 ms.
    NavdataDecoder local(lastNavdataTick, log, c.format);
    Bytes d = Datagram(0);
    PutU32(d, kAltitude, static_cast<uint32_t>(c.altitude));
    PutF32(d, kVx, c.vx);
    PutF32(d, kVy, c.vx);
    now += 200;
    SCOPED_TRACE(c.altitudeText);
    const auto shown = local.HandleDatagram(d, now);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->altitude, c.altitudeText);
    EXPECT_EQ(shown->osd.altitude, c.altitudeOsd);
    EXPECT_EQ(shown->vx, c.vxText);
    EXPECT_EQ(shown->vy, c.vxText);
    EXPECT_EQ(shown->osd.vx, c.vxOsd);
    EXPECT_EQ(shown->osd.vy, c.vxOsd);
  }
}

TEST_F(NavdataDecoderTest, BatteryIsShownUnsigned) {
  Bytes d = Datagram(0);
  // With all bits set, the label shows 4294967295 as unsigned, while the overlay's int clamps to
  // INT_MAX.
  PutU32(d, kBattery, 0xFFFFFFFFu);
  const auto shown = Feed(d);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->battery, "4294967295");
  EXPECT_EQ(shown->osd.battery, INT_MAX);
}

TEST_F(NavdataDecoderTest, ReadsTheMagnetometerOptionAfterOtherOptions) {
  Bytes d = Datagram(0);
  // Option 16 with eight filler bytes comes first, so the walk must step over it by its size field
  // to reach the magnetometer.
  AddOption(d, 16, 12, Bytes(8, 0xEE));
  AddOption(d, kNavOptionMagneto, 75, MagnetoPayload(-1.0f, 1.0f));  // heading 135
  AddOption(d, kNavOptionChecksum, 8, Bytes(4));
  const auto shown = Feed(d);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->heading, "135");
  EXPECT_EQ(shown->northArrow, "\u2199");
}

// Options after the demo option whose sizes lie: the walk stays inside the datagram (the exact-size
// vector lets AddressSanitizer see any read past it) and keeps what it read before.
TEST_F(NavdataDecoderTest, MalformedOptionsEndTheWalkWithoutReadingPastTheDatagram) {
  // The first datagram of every case stores this reading, and every case's own magnetometer
  // payload also carries m2 = 4. The M2 check therefore holds whether or not the later option was
  // read, and only M1 tells the two apart.
  const float m1 = 3.0f, m2 = 4.0f;
  struct Case {
    const char* what;
    void (*build)(Bytes&);
    float expectedM1;  // 3 = the earlier reading stayed
    uint16_t lastTag;
  };
  const Case cases[] = {
      {"size below the frame",
       [](Bytes& d) {
         // A size of 2 is smaller than the 4-byte frame itself, so the walk stops at option 16 and
         // never reaches the magnetometer after it.
         AddOption(d, 16, 2, {});
         AddOption(d, kNavOptionMagneto, 75, MagnetoPayload(7.0f, 4.0f));
       },
       3.0f, 16},
      {"size past the end", [](Bytes& d) { AddOption(d, 16, 4000, Bytes(10)); }, 3.0f, 16},
      {"fewer than 4 bytes left", [](Bytes& d) { d.resize(d.size() + 3, 0x16); }, 3.0f, kNavOptionDemo},
      {"nothing read after the checksum option",
       [](Bytes& d) {
         // The walk ends at the checksum option, so the magnetometer after it is left unread.
         AddOption(d, kNavOptionChecksum, 8, Bytes(4));
         AddOption(d, kNavOptionMagneto, 75, MagnetoPayload(7.0f, 4.0f));
       },
       3.0f, kNavOptionChecksum},
      {"magnetometer cut by the datagram end after both components",
       [](Bytes& d) { AddOption(d, kNavOptionMagneto, 75, MagnetoPayload(7.0f, 4.0f, 30)); }, 7.0f,
       kNavOptionMagneto},
      {"magnetometer cut by the datagram end before m2",
       [](Bytes& d) { AddOption(d, kNavOptionMagneto, 75, MagnetoPayload(7.0f, 4.0f, 24)); }, 3.0f,
       kNavOptionMagneto},
      {"magnetometer option too short for m2",
       [](Bytes& d) {
         // A size field of 24 leaves 20 payload bytes, so m1 fits but m2 at offset 22 does not.
         // The reading is not taken, yet the walk still goes on to option 16.
         AddOption(d, kNavOptionMagneto, 24, MagnetoPayload(7.0f, 4.0f, 20));
         AddOption(d, 16, 8, Bytes(4));
       },
       3.0f, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes first = Datagram(0);
    AddOption(first, kNavOptionMagneto, 75, MagnetoPayload(m1, m2));
    ASSERT_TRUE(Feed(first));
    Bytes d = Datagram(0);
    c.build(d);
    d.shrink_to_fit();
    ASSERT_TRUE(Feed(d));
    EXPECT_EQ(decoder.State().magneto.M1(), c.expectedM1);
    EXPECT_EQ(decoder.State().magneto.M2(), m2);
    EXPECT_EQ(decoder.State().navOptionTag, c.lastTag);
  }
}

TEST_F(NavdataDecoderTest, AShortMagnetometerOptionReplacesTheWholeReading) {
  Bytes first = Datagram(0);
  AddOption(first, kNavOptionMagneto, 75, MagnetoPayload(3.0f, 4.0f));
  ASSERT_TRUE(Feed(first));
  Bytes d = Datagram(0);
  // Size 34 frames a 30-byte payload. Byte 29 is the new payload's 0xAB filler, and bytes 30 to 70
  // are zero rather than left over from the full 71-byte reading fed first.
  AddOption(d, kNavOptionMagneto, 4 + 30, MagnetoPayload(-3.0f, -4.0f, 30));
  AddOption(d, kNavOptionChecksum, 8, Bytes(4));
  ASSERT_TRUE(Feed(d));
  const auto& bytes = decoder.State().magneto.bytes;
  EXPECT_EQ(decoder.State().magneto.M1(), -3.0f);
  EXPECT_EQ(bytes[29], 0xAB);
  EXPECT_EQ(bytes[30], 0) << "no byte of the older reading stays";
  EXPECT_EQ(bytes[70], 0);
}

TEST_F(NavdataDecoderTest, ASecondDemoOptionReplacesOnlyTheBytesItCarries) {
  Bytes d = Datagram(0);
  PutU32(d, kBattery, 10);
  PutU32(d, kAltitude, 5000);
  // The second demo frame carries 8 bytes, covering demo payload offsets 0 to 7. Battery sits at
  // datagram offset 24, which is offset 4 of a payload starting at 20, so 90 replaces 10, while
  // the altitude at 40 keeps 5000.
  Bytes payload(8, 0);
  PutU32(payload, 4, 90);
  AddOption(d, kNavOptionDemo, 12, payload);
  const auto shown = Feed(d);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->battery, "90");
  EXPECT_EQ(shown->altitude, "5.0");
}

TEST(CompassHeading, QuadrantsAndTheAxis) {
  struct Case {
    float m1, m2, heading;
    uint8_t arrow;
  };
  // A zero reading gives heading 0 with code 241. 1e30 against 1 gives 0, and -1e-30 against -1
  // gives 270, each to within 1e-4.
  const Case cases[] = {
      {0, 0, 0, 241},     {-1, 0, 180, 242},  {5, 0, 0, 241},          {0, 2, 90, 239},
      {-1, 1, 135, 247},  {1, 1, 45, 245},    {0, -2, 270, 240},       {1, -1, 315, 246},
      {-1, -1, 225, 248}, {1e30f, 1, 0, 241}, {-1e-30f, -1, 270, 240},
  };
  for (const auto& c : cases) {
    const CompassReading r = CompassHeading(c.m1, c.m2);
    EXPECT_NEAR(r.heading, c.heading, 1e-4) << c.m1 << ", " << c.m2;
    EXPECT_EQ(r.arrow, c.arrow) << c.m1 << ", " << c.m2;
  }
}

TEST(CompassHeading, AReadingWithoutANumberCountsAsNone) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  // NaN in either component, or a pair of infinities, gives heading 0 and code 241, the same as
  // the all-zero reading.
  for (const auto& [m1, m2] : {std::pair{kNaN, 1.0f}, {1.0f, kNaN}, {kInf, kInf}, {-kInf, -kInf}}) {
    const CompassReading r = CompassHeading(m1, m2);
    EXPECT_EQ(r.heading, 0.0f);
    EXPECT_EQ(r.arrow, 241);
  }
}

TEST(NorthArrow, SectorsAreClosedOnTheirClockwiseEnd) {
  // Each sector spans 45 degrees around a multiple of 45: 22.5 still maps to 241 and 22.51 to 245,
  // while 337.5 and 360 map back to 241.
  const std::pair<float, uint8_t> cases[] = {
      {0.0f, 241},   {22.5f, 241},  {22.51f, 245}, {67.5f, 245},  {67.6f, 239},  {112.5f, 239},
      {112.6f, 247}, {157.5f, 247}, {157.6f, 242}, {202.5f, 242}, {202.6f, 248}, {247.5f, 248},
      {247.6f, 240}, {292.5f, 240}, {292.6f, 246}, {337.4f, 246}, {337.5f, 241}, {360.0f, 241},
  };
  for (const auto& [heading, arrow] : cases) EXPECT_EQ(NorthArrow(heading), arrow) << heading;
}

TEST(ArrowText, EveryArrowCodeHasItsArrow) {
  EXPECT_EQ(ArrowText(241), "\u2191");
  EXPECT_EQ(ArrowText(245), "\u2196");
  EXPECT_EQ(ArrowText(239), "\u2190");
  EXPECT_EQ(ArrowText(247), "\u2199");
  EXPECT_EQ(ArrowText(242), "\u2193");
  EXPECT_EQ(ArrowText(248), "\u2198");
  EXPECT_EQ(ArrowText(240), "\u2192");
  EXPECT_EQ(ArrowText(246), "\u2197");
  // Code 0, which is none of the eight codes above, gives an empty string.
  EXPECT_EQ(ArrowText(0), "");
}

}  // namespace
}  // namespace ornix
