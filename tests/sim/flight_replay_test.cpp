// Flight logs played back: the simulator reads what the program writes.
#include "sim/flight_replay.h"

#include <gtest/gtest.h>

#include "link/flight_log.h"
#include "sim/drone_core.h"

namespace ornix::sim {
namespace {

// The log mixes kinds of line: a header, NAV samples at 0, 1000 and 2000 ms, a CMD line at 40 ms,
// and a NAV line at 1100 ms whose state cannot be read. Only the three complete NAV lines become
// samples. Each NAV line holds space-separated key=value fields, with the state word written in
// hex.
const char* const kLog =
    "# ornix-flight flight log 1\n"
    "0 NAV state=0f8004f4 bat=90 alt=0 pitch=0 roll=0 yaw=0 vx=0 vy=0 vz=0 hdg=10.0\n"
    "40 CMD AT*REF=13,290718208\n"
    "1000 NAV state=0f8004f5 bat=88 alt=1200 pitch=-1500 roll=250 yaw=3000 vx=300 vy=-20 vz=150 hdg=12.5\n"
    "1100 NAV state=broken\n"
    "2000 NAV state=0f8004f5 bat=87 alt=1500 pitch=0 roll=0 yaw=3000 vx=0 vy=0 vz=0 hdg=12.5";

// At(ms) returns the sample in effect at that moment. 999 still gives the sample from 0 (battery
// 90), 1000 switches to 88, and 60000 is past the last sample, so the one from 2000 (87) stays in
// effect.
TEST(FlightReplay, TheSampleInEffectIsTheLastOneRecordedBeforeThatMoment) {
  FlightReplay replay;
  ASSERT_TRUE(replay.Parse(kLog));
  EXPECT_EQ(replay.size(), 3u) << "commands and damaged lines are skipped";
  struct Case {
    uint64_t ms;
    uint32_t battery;
  };
  for (const Case& c : {Case{0, 90}, Case{999, 90}, Case{1000, 88}, Case{1999, 88}, Case{60000, 87}})
    EXPECT_EQ(replay.At(c.ms).demo.battery, c.battery) << c.ms;
  // 1500 falls between the samples at 1000 and 2000, so every field comes from the 1000 ms line.
  // The NAV line has no control-state field, yet the control state is expected to come out as
  // Flying for this sample.
  const ReplaySample& climbing = replay.At(1500);
  EXPECT_EQ(climbing.state, 0x0f8004f5u);
  EXPECT_EQ(climbing.demo.altitude, 1200);
  EXPECT_FLOAT_EQ(climbing.demo.pitch, -1500);
  EXPECT_FLOAT_EQ(climbing.demo.vz, 150);
  EXPECT_FLOAT_EQ(climbing.heading, 12.5f);
  EXPECT_EQ(climbing.demo.controlState, ControlState::Flying);

  // Parse fails when no sample results, even if the text is otherwise well formed. Load fails on a
  // missing file and puts its path in the error.
  EXPECT_FALSE(FlightReplay().Parse("# nothing but a header\n"));
  std::string error;
  EXPECT_FALSE(FlightReplay().Load("/nonexistent/flight.log", &error));
  EXPECT_NE(error.find("/nonexistent/flight.log"), std::string::npos);
}

// The writer's own formatting is fed straight to Parse, so a change to either side breaks this
// test. Fields not set here keep their defaults.
TEST(FlightReplay, ReadsWhatTheProgramsFlightLogWrites) {
  ornix::FlightSample written;
  written.ms = 250;
  written.state = 0x0f8004f5;
  written.battery = 42;
  written.altitudeMm = 2345;
  written.yaw = -90000;
  written.vx = 512;
  written.heading = 300.5f;
  FlightReplay replay;
  ASSERT_TRUE(replay.Parse(ornix::FormatFlightSample(written)));
  const ReplaySample& read = replay.At(250);
  EXPECT_EQ(read.ms, 250u);
  EXPECT_EQ(read.state, written.state);
  EXPECT_EQ(read.demo.battery, 42u);
  EXPECT_EQ(read.demo.altitude, 2345);
  EXPECT_FLOAT_EQ(read.demo.yaw, -90000);
  EXPECT_FLOAT_EQ(read.demo.vx, 512);
  EXPECT_FLOAT_EQ(read.heading, 300.5f);
}

TEST(FlightReplay, TheDroneSendsTheRecordedTelemetryWhateverItWasTold) {
  auto replay = std::make_shared<FlightReplay>();
  ASSERT_TRUE(replay->Parse(kLog));
  FaultPlan faults;
  SimTrace trace;
  DroneCore core(faults, trace, 1);
  core.SetReplay(replay);
  // At 1500 ms the replay gives the sample recorded at 1000 ms. The datagram is sent even though
  // no wake-up or configuration came first.
  const auto datagram = core.NextTelemetry(1500);  // no session start-up: a replay needs none
  ASSERT_TRUE(datagram);
  // Reads four bytes at `at` as a little-endian word.
  const auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>((*datagram)[at + i]);
    return v;
  };
  // Offset 4 is the state word. The first option's 4-byte head begins at 16, so the control state
  // sits at 20, the battery at 24 (16+4+4) and the altitude at 40 (16+4+20).
  EXPECT_EQ(u32(4), 0x0f8004f5u) << "the recorded state word";
  EXPECT_EQ(u32(16 + 4 + 4), 88u) << "the recorded battery";
  EXPECT_EQ(static_cast<int32_t>(u32(16 + 4 + 20)), 1200) << "the recorded altitude";
  EXPECT_TRUE(core.Snapshot().flying);
}

}  // namespace
}  // namespace ornix::sim
