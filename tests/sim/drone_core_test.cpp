/*
 * Drives the drone core end to end. AT command datagrams go in through HandleCommandDatagram with
 * a test clock, and telemetry comes out of NextTelemetry. The core's decisions are checked in the
 * state words of that telemetry, in its config store, and in the JSON trace it writes to a
 * temporary file. A fixture replays the ground station's session start-up, which uses sequence
 * numbers 1 to 12, so later sends continue at 13. Fault tests build cores from options parsed by
 * ParseFaults and check dropped, silent, garbled and empty telemetry, and short, binary or missing
 * dumps.
 */
#include "sim/drone_core.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "sim/navdata_builder.h"

namespace ornix::sim {
namespace {

// The identifiers in session, profile, application order, matching the three values SessionStartUp
// installs one by one.
const char* kIds = "\"b2989bb7\",\"c2119cb0\",\"d7193eb9\"";

// Reads a little-endian 32-bit word at byte offset at. The loop starts at the highest byte and
// shifts left, so bytes 01 00 00 00 give 1. In these tests offset 4 holds the state bits and
// offset 8 the telemetry sequence number.
uint32_t U32(const std::string& d, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(d[at + i]);
  return v;
}

std::string IdsLine(int seq) { return "AT*CONFIG_IDS=" + std::to_string(seq) + "," + kIds + "\r"; }

// A core with its trace in a temporary file the test can read back.
class DroneCoreTest : public ::testing::Test {
 protected:
  DroneCoreTest() {
    // mkstemp replaces the X characters in place and creates the file, so name becomes the unique
    // path. The descriptor is closed at once because the trace opens the file again by path.
    char name[] = "/tmp/ornix-sim-trace-XXXXXX";
    const int fd = ::mkstemp(name);
    ::close(fd);
    tracePath = name;
    std::string error;
    EXPECT_TRUE(trace.Open(tracePath, &error)) << error;
  }
  ~DroneCoreTest() override { std::remove(tracePath.c_str()); }

  // The clock moves 10 ms before each datagram, so successive sends carry strictly later times.
  void Send(const std::string& datagram) { core.HandleCommandDatagram(datagram, now += 10); }

  // What the ground station sends once telemetry flows: identifiers installed with plain sends,
  // then demo telemetry with the magnetometer option asked for with configuration sends.
  void SessionStartUp() {
    Send("AT*CONFIG=1,\"custom:session_id\",\"b2989bb7\"\r");
    Send("AT*CTRL=2,5,0\r");
    Send("AT*CONFIG=3,\"custom:application_id\",\"d7193eb9\"\r");
    Send("AT*CTRL=4,5,0\r");
    Send("AT*CONFIG=5,\"custom:profile_id\",\"c2119cb0\"\r");
    Send("AT*CTRL=6,5,0\r");
    // From here each CONFIG follows an identifier line in the same datagram, because the session
    // id installed at sequence 1 makes bare, non-custom settings be refused.
    Send(IdsLine(7) + "AT*CONFIG=8,\"general:navdata_demo\",\"TRUE\"\r");
    Send(IdsLine(9) + "AT*CONFIG=10,\"general:navdata_options\",\"4194305\"\r");
    Send(IdsLine(11) + "AT*CTRL=12,5,0\r");
  }

  std::string Telemetry() {
    // Each call moves the clock 67 ms. A missing datagram fails the expectation and yields an
    // empty string.
    auto d = core.NextTelemetry(now += 67);
    EXPECT_TRUE(d);
    return d.value_or("");
  }

  std::string TraceText() {
    std::ifstream in(tracePath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string tracePath;
  SimTrace trace;
  FaultPlan faults;
  // Declared after faults and trace: members are built in declaration order, and core is
  // constructed from both.
  DroneCore core{faults, trace, 7};
  uint64_t now = 0;
};

TEST_F(DroneCoreTest, BootstrapUntilTheSessionStartUpAsksForDemoTelemetry) {
  std::string d = Telemetry();
  // A bootstrap datagram is 24 bytes, with the bootstrap bit set and sequence 1.
  ASSERT_EQ(d.size(), 24u);
  EXPECT_TRUE(U32(d, 4) & kStateBootstrap);
  EXPECT_FALSE(U32(d, 4) & kStateNavdataDemo);
  EXPECT_EQ(U32(d, 8), 1u);

  SessionStartUp();
  d = Telemetry();
  // Demo telemetry is 16 bytes plus the demo, magnetometer and checksum options asked for at
  // sequence 10.
  ASSERT_EQ(d.size(), 16u + kDemoOptionSize + kMagnetoOptionSize + kChecksumOptionSize);
  EXPECT_EQ(U32(d, 8), 2u);  // the sequence runs on
  EXPECT_TRUE(U32(d, 4) & kStateNavdataDemo);
  EXPECT_FALSE(U32(d, 4) & kStateBootstrap);
  EXPECT_EQ(core.config().Text("custom:application_id"), "d7193eb9");
  EXPECT_EQ(core.config().Text("custom:profile_id"), "c2119cb0");

  Send(IdsLine(13) + "AT*CONFIG=14,\"general:navdata_options\",\"1\"\r");
  // Options sent again without the magnetometer drop that option from the next datagram.
  EXPECT_EQ(Telemetry().size(), 16u + kDemoOptionSize + kChecksumOptionSize);
}

TEST_F(DroneCoreTest, OnceASessionIsInstalledSettingsMustNameIt) {
  Send("AT*CONFIG=1,\"control:altitude_max\",\"4000\"\r");  // no session yet: applies
  EXPECT_EQ(core.config().Integer("control:altitude_max"), 4000);
  SessionStartUp();

  // Refused: no identifier line comes before it.
  Send("AT*CONFIG=20,\"control:altitude_max\",\"5000\"\r");
  // Refused: the session identifier differs from the installed one.
  Send(
      "AT*CONFIG_IDS=21,\"deadbeef\",\"c2119cb0\",\"d7193eb9\"\rAT*CONFIG=22,\"control:altitude_max\","
      "\"5000\"\r");
  Send(IdsLine(23) + "AT*FTRIM=24\rAT*CONFIG=25,\"control:altitude_max\",\"5000\"\r");  // not right after
  EXPECT_EQ(core.config().Integer("control:altitude_max"), 4000);
  // Applied: the identifiers come immediately before the setting in the same datagram.
  Send(IdsLine(26) + "AT*CONFIG=27,\"control:altitude_max\",\"5000\"\r");
  EXPECT_EQ(core.config().Integer("control:altitude_max"), 5000);
  Send(IdsLine(28) +
       "AT*COMWDG=1\rAT*CONFIG=29,\"control:altitude_max\",\"6000\"\r");  // the watchdog is no command
  EXPECT_EQ(core.config().Integer("control:altitude_max"), 6000);
  Send("AT*CONFIG=30,\"custom:session_desc\",\"evening flight\"\r");  // custom keys always apply
  EXPECT_EQ(core.config().Text("custom:session_desc"), "evening flight");

  const std::string text = TraceText();
  // A refused setting is traced with applied false and a reason.
  EXPECT_NE(text.find("\"key\":\"control:altitude_max\",\"value\":\"5000\",\"applied\":false,\"reason\":"),
            std::string::npos)
      << text;
}

TEST_F(DroneCoreTest, NumberingDecidesWhichLinesCount) {
  Send("AT*CONFIG=5,\"control:altitude_max\",\"2500\"\r");
  Send("AT*CONFIG=5,\"control:altitude_max\",\"2600\"\r");  // repeated number
  Send("AT*CONFIG=4,\"control:altitude_max\",\"2700\"\r");  // stale
  EXPECT_EQ(core.config().Integer("control:altitude_max"), 2500);
  Send("AT*CONFIG=1,\"control:altitude_max\",\"2800\"\r");  // restart
  EXPECT_EQ(core.config().Integer("control:altitude_max"), 2800);
  // A malformed line in the middle of a datagram costs only itself.
  Send("AT*CONFIG=2,\"control:altitude_max\r\xff\x01garbage\rAT*CONFIG=3,\"control:altitude_min\",\"70\"\r");
  // The first line's quote never closes and the second is not an AT line. Only the third line
  // applies, so 3 becomes the last sequence.
  EXPECT_EQ(core.config().Integer("control:altitude_min"), 70);
  EXPECT_EQ(core.lastSequence(), 3u);

  const std::string text = TraceText();
  EXPECT_NE(
      text.find("\"seq\":5,\"accepted\":false,\"reason\":\"sequence number not above the last one (5)\""),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("\"seq\":4,\"accepted\":false"), std::string::npos);
  EXPECT_NE(
      text.find("\"line\":\"\\u00ff\\u0001garbage\",\"accepted\":false,\"reason\":\"not an AT command\""),
      std::string::npos)
      << text;
}

TEST_F(DroneCoreTest, TakeOffSetsTheFlyingBit) {
  SessionStartUp();
  // Numbered 13 so it lands above the start-up's last sequence, 12.
  Send("AT*REF=13,290718208\r");
  EXPECT_TRUE(U32(Telemetry(), 4) & kStateFlying);
  Send("AT*REF=3,290717696\r");  // a stale landing is ignored
  EXPECT_TRUE(core.flight().flying());
  EXPECT_NE(TraceText().find("\"event\":\"state\",\"flying\":true"), std::string::npos);
}

TEST_F(DroneCoreTest, DumpOnRequestAndAcknowledgement) {
  EXPECT_FALSE(core.TakeDumpRequest());
  SessionStartUp();
  EXPECT_FALSE(U32(Telemetry(), 4) & kStateCommandAck);  // the last AT*CTRL mode 5 cleared it
  Send(IdsLine(13) + "AT*CONFIG=14,\"control:outdoor\",\"TRUE\"\r");
  EXPECT_TRUE(U32(Telemetry(), 4) & kStateCommandAck);
  Send(IdsLine(15) + "AT*CTRL=16,5,0\r");
  EXPECT_FALSE(U32(Telemetry(), 4) & kStateCommandAck);

  // CTRL mode 4 raises a one-shot dump request, and the first TakeDumpRequest consumes it.
  Send(IdsLine(17) + "AT*CTRL=18,4,0\r");
  EXPECT_TRUE(core.TakeDumpRequest());
  EXPECT_FALSE(core.TakeDumpRequest());
  const auto dump = core.DumpText();
  ASSERT_TRUE(dump);
  // The dump reflects the setting applied at sequence 14.
  EXPECT_NE(dump->find("\ncontrol:outdoor = TRUE\n"), std::string::npos);
}

TEST_F(DroneCoreTest, CodecChangesAreTracedAndUnknownCodecsRefused) {
  SessionStartUp();
  Send(IdsLine(13) + "AT*CONFIG=14,\"video:video_codec\",\"131\"\r");
  Send(IdsLine(15) + "AT*CONFIG=16,\"video:video_codec\",\"7\"\r");
  // Codec 7 is refused, so the snapshot keeps 131, and the change to 131 is traced on port 5555.
  EXPECT_EQ(core.Snapshot().videoCodec, 131);
  const std::string text = TraceText();
  EXPECT_NE(text.find("\"port\":5555,\"event\":\"state\",\"codec\":131"), std::string::npos) << text;
  EXPECT_NE(text.find("\"reason\":\"unsupported video codec\""), std::string::npos);
}

TEST_F(DroneCoreTest, ResetIsAFreshDrone) {
  SessionStartUp();
  Send("AT*REF=13,290718208\r");
  // Reset clears flight, the sequence gate, the config and telemetry numbering, so the next
  // datagram is bootstrap again with sequence 1.
  core.Reset(now);
  EXPECT_FALSE(core.flight().flying());
  EXPECT_EQ(core.lastSequence(), 0u);
  EXPECT_EQ(core.config().Text("custom:session_id"), "00000000");
  const std::string d = Telemetry();
  EXPECT_EQ(d.size(), 24u);
  EXPECT_EQ(U32(d, 8), 1u);
}

TEST(DroneCoreFaults, TelemetryFaults) {
  SimTrace trace;
  FaultPlan faults;
  std::string error;
  // Fault times are given in seconds: silence starts at 1000 ms and lasts 2000 ms, so datagrams
  // stop at 1000 and resume at 3000. no-demo keeps the bootstrap form despite the demo request.
  ASSERT_TRUE(ParseFaults({"silence-at=1", "silence-for=2", "no-demo"}, &faults, &error)) << error;
  DroneCore core(faults, trace, 1);
  core.HandleCommandDatagram("AT*CONFIG=1,\"general:navdata_demo\",\"TRUE\"\r", 0);
  EXPECT_TRUE(core.NextTelemetry(999));
  EXPECT_FALSE(core.NextTelemetry(1000));
  EXPECT_FALSE(core.NextTelemetry(2999));
  const auto d = core.NextTelemetry(3000);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->size(), 24u);  // still bootstrap: no-demo
  EXPECT_TRUE(U32(*d, 4) & kStateBootstrap);
}

TEST(DroneCoreFaults, DroppedAndGarbledTelemetry) {
  SimTrace trace;
  FaultPlan drop, garbage;
  std::string error;
  ASSERT_TRUE(ParseFaults({"drop-navdata=100"}, &drop, &error));
  ASSERT_TRUE(ParseFaults({"garbage-navdata=100"}, &garbage, &error));
  DroneCore dropping(drop, trace, 1), garbling(garbage, trace, 1);
  bool lengthsVary = false;
  size_t firstLength = 0;
  // 30 ticks at 67 ms. The dropping core sends none of them, while the garbling core always sends
  // at least one byte, with lengths that differ across ticks.
  for (uint64_t t = 0; t < 2000; t += 67) {
    EXPECT_FALSE(dropping.NextTelemetry(t));
    const auto g = garbling.NextTelemetry(t);
    ASSERT_TRUE(g);
    EXPECT_GE(g->size(), 1u);
    if (firstLength == 0) firstLength = g->size();
    lengthsVary |= g->size() != firstLength;
  }
  EXPECT_TRUE(lengthsVary);

  FaultPlan some;
  ASSERT_TRUE(ParseFaults({"drop-navdata=50"}, &some, &error));
  DroneCore half(some, trace, 1);
  int sent = 0;
  // 1000 ticks at 50 percent; the 400 to 600 band leaves room for random spread.
  for (uint64_t t = 0; t < 1000 * 67; t += 67) sent += half.NextTelemetry(t).has_value();
  EXPECT_GT(sent, 400);
  EXPECT_LT(sent, 600);
}

TEST(DroneCoreFaults, ShortAndMissingDumps) {
  SimTrace trace;
  FaultPlan shortDump, never;
  std::string error;
  ASSERT_TRUE(ParseFaults({"config-short"}, &shortDump, &error));
  ASSERT_TRUE(ParseFaults({"config-never"}, &never, &error));
  // A short dump stays under the 3000 characters a ground station waits for, yet still ends in a
  // newline. config-never gives no dump at all.
  const auto text = DroneCore(shortDump, trace, 1).DumpText();
  ASSERT_TRUE(text);
  EXPECT_LT(text->size(), 3000u);
  EXPECT_GT(text->size(), 2000u);
  EXPECT_EQ(text->back(), '\n');
  EXPECT_FALSE(DroneCore(never, trace, 1).DumpText());
}

TEST(DroneCoreFaults, EmptyTelemetryAndBinaryDumps) {
  SimTrace trace;
  FaultPlan empty, binary;
  std::string error;
  ASSERT_TRUE(ParseFaults({"empty-navdata=100"}, &empty, &error)) << error;
  ASSERT_TRUE(ParseFaults({"config-binary", "config-short"}, &binary, &error)) << error;
  DroneCore emptying(empty, trace, 1);
  for (uint64_t t = 0; t < 1000; t += 67) {
    const auto d = emptying.NextTelemetry(t);
    ASSERT_TRUE(d);
    // empty-navdata gives zero-length datagrams rather than none.
    EXPECT_TRUE(d->empty());
  }
  const auto text = DroneCore(binary, trace, 1).DumpText();
  ASSERT_TRUE(text);
  const std::string firstLine = text->substr(0, text->find('\n') + 1);
  // The length 34 is needed because the string holds a NUL: the 25 characters of
  // "control:altitude_max = 12" plus nine escaped bytes.
  EXPECT_EQ(firstLine, std::string("control:altitude_max = 12\0\x07\x1b[2J\xff\r\n", 34));
  EXPECT_LT(text->size(), 3000u + firstLine.size()) << "faults combine";
}

TEST(FaultPlan, WindowsOfRandomPayloadsAndTheirErrors) {
  FaultPlan plan;
  std::string error;
  ASSERT_TRUE(ParseFaults({"random-payloads-at=2", "random-payloads-for=1.5", "random-payloads-at=10"}, &plan,
                          &error))
      << error;
  // at=2 with for=1.5 gives the half-open window from 2000 to 3499 ms. The second at=10 has no
  // duration of its own and stays on from 10000 ms onward.
  for (const auto& [ms, on] : std::vector<std::pair<uint64_t, bool>>{{1999, false},
                                                                     {2000, true},
                                                                     {3499, true},
                                                                     {3500, false},
                                                                     {9999, false},
                                                                     {10000, true},
                                                                     {99999, true}})
    EXPECT_EQ(plan.RandomPayloads(ms), on) << ms;
  // Random payloads do not count as telemetry silence.
  EXPECT_FALSE(plan.TelemetrySilent(2500));
  FaultPlan bad;
  EXPECT_FALSE(ParseFaults({"random-payloads-for=1"}, &bad, &error));
  EXPECT_EQ(error, "bad fault \"random-payloads-for=1\": needs a random-payloads-at of its own before it");
  // A percentage above 100, a value given to config-endless and an unknown option name are each
  // refused.
  EXPECT_FALSE(ParseFaults({"empty-navdata=101"}, &bad, &error));
  EXPECT_FALSE(ParseFaults({"config-endless=1"}, &bad, &error));
  EXPECT_FALSE(ParseFaults({"random-payloads-when=1"}, &bad, &error));
}

}  // namespace
}  // namespace ornix::sim
