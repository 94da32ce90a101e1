/*
 * Tests how the simulator's command line becomes SimOptions, how fault strings become a FaultPlan
 * of millisecond times, and how trace text is escaped as JSON. Errors are reported as text rather
 * than thrown. Every error message starts with the program name, and defaults apply when an option
 * is absent.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sim/fault_plan.h"
#include "sim/sim_trace.h"
#include "sim/simulator.h"

namespace ornix::sim {
namespace {

// The program name goes in as argv[0], since ParseSimOptions takes argc and argv as main receives
// them.
SimCommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "ornix-sim");
  return ParseSimOptions(static_cast<int>(args.size()), args.data());
}

TEST(ParseSimOptions, DefaultsAndEveryOption) {
  const SimCommandLine none = Parse({});
  EXPECT_TRUE(none.error.empty());
  EXPECT_EQ(none.options.address, "127.0.0.1");
  EXPECT_EQ(none.options.seed, 1u);

  // Both "--option value" and "--option=value" are accepted. Repeated --fault options keep their
  // order, and the fault texts are stored as given, not yet parsed.
  const SimCommandLine all = Parse({"--address", "127.0.5.9", "--trace=/tmp/t.jsonl", "--fault", "no-demo",
                                    "--fault", "silence-at=2.5", "--fault=silence-for=1", "--seed", "42",
                                    "--video", "capture.pave", "--replay", "f.log"});
  EXPECT_TRUE(all.error.empty()) << all.error;
  EXPECT_EQ(all.options.address, "127.0.5.9");
  EXPECT_EQ(all.options.traceFile, "/tmp/t.jsonl");
  EXPECT_EQ(all.options.faults, (std::vector<std::string>{"no-demo", "silence-at=2.5", "silence-for=1"}));
  EXPECT_EQ(all.options.seed, 42u);
  EXPECT_EQ(all.options.videoFile, "capture.pave");
  EXPECT_EQ(all.options.replayFile, "f.log");
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_FALSE(SimUsage().empty());
}

TEST(ParseSimOptions, BadOptionsGiveAMessage) {
  // Each case must be rejected: a misspelt option, a missing value, a host name, an octet above
  // 255, a negative seed, a seed of 2^32 that does not fit 32 bits, trailing junk, an unknown
  // fault, a percentage above 100, a fault without its value, a negative time, a value on a flag
  // fault, silence-for given alone, and a positional argument.
  for (const auto& args : std::vector<std::vector<const char*>>{
           {"--adress", "127.0.0.1"},
           {"--address"},
           {"--address", "localhost"},
           {"--address", "127.0.0.256"},
           {"--seed", "-1"},
           {"--seed", "4294967296"},
           {"--seed", "12x"},
           {"--fault", "smoke"},
           {"--fault", "drop-navdata=101"},
           {"--fault", "drop-navdata"},
           {"--fault", "restart-at=-1"},
           {"--fault", "no-demo=1"},
           {"--fault", "silence-for=3"},
           {"extra"},
       }) {
    const SimCommandLine r = Parse(args);
    EXPECT_FALSE(r.error.empty()) << args[0];
    // An rfind starting at position 0 can only match at the start, so this checks a prefix.
    EXPECT_EQ(r.error.rfind("ornix-sim: ", 0), 0u) << r.error;
  }
}

TEST(FaultPlan, TimesInMillisecondsAndInOrder) {
  FaultPlan plan;
  std::string error;
  ASSERT_TRUE(
      ParseFaults({"restart-at=9", "restart-at=2.5", "tcp-reset-at=0.25", "silence-at=4", "silence-for=0.5",
                   "silence-at=10", "garbage-navdata=12.5", "config-short", "split-frames"},
                  &plan, &error))
      << error;
  // Times in seconds become milliseconds and are sorted: 9 and 2.5 give 2500 then 9000.
  EXPECT_EQ(plan.restartsAt, (std::vector<uint64_t>{2500, 9000}));
  EXPECT_EQ(plan.tcpResetsAt, (std::vector<uint64_t>{250}));
  EXPECT_DOUBLE_EQ(plan.garbageNavdataPercent, 12.5);
  EXPECT_TRUE(plan.configShort && plan.splitFrames);
  // silence-for attaches to the silence-at before it, so silence starts at 4000 and lasts 500 ms.
  // The silent span is therefore 4000 to 4499 inclusive, and 4500 is the first moment with
  // telemetry again.
  EXPECT_FALSE(plan.TelemetrySilent(3999));
  EXPECT_TRUE(plan.TelemetrySilent(4000));
  EXPECT_TRUE(plan.TelemetrySilent(4499));
  EXPECT_FALSE(plan.TelemetrySilent(4500));
  EXPECT_TRUE(plan.TelemetrySilent(1000000));  // the second silence has no end
}

TEST(JsonString, EscapesWhatWouldBreakALine) {
  EXPECT_EQ(JsonString("AT*CONFIG=1,\"a\\b\""), "\"AT*CONFIG=1,\\\"a\\\\b\\\"\"");
  EXPECT_EQ(JsonString(std::string("\r\n\x00\x7f\xc3", 5)), "\"\\u000d\\u000a\\u0000\\u007f\\u00c3\"");
}

}  // namespace
}  // namespace ornix::sim
