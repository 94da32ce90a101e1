/*
 * Tests ParseCommandLine in three ways: the defaults of an empty command line, each option read
 * into its field, and a list of bad inputs that must each give no options and a single error line.
 * Taken together, the cases show how options depend on each other: --simulate and --replay fix the
 * host, and --log-channels needs --log.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace ornix {
namespace {

TEST(CommandLine, DefaultsFlyTheDroneAtItsFixedAddressWithoutALog) {
  const auto result = ParseCommandLine({});
  ASSERT_TRUE(result.options);
  EXPECT_EQ(result.options->droneHost, "192.168.1.1");
  EXPECT_FALSE(result.options->simulate);
  EXPECT_FALSE(result.options->record);
  EXPECT_TRUE(result.options->logFile.empty());
}

TEST(CommandLine, ReadsEveryOption) {
  const auto result = ParseCommandLine({"--drone", "127.0.6.1", "--settings-dir", "/tmp", "--log", "x.log",
                                        "--log-channels", "6", "--battery-warning", "35", "--record"});
  ASSERT_TRUE(result.options) << result.error;
  EXPECT_EQ(result.options->droneHost, "127.0.6.1");
  EXPECT_EQ(result.options->settingsDir, "/tmp");
  EXPECT_EQ(result.options->logFile, "x.log");
  EXPECT_EQ(result.options->logChannels, 6);
  EXPECT_EQ(result.options->batteryWarningPercent, 35u);
  EXPECT_TRUE(result.options->record);

  const auto logOnly = ParseCommandLine({"--log", "x.log"});
  ASSERT_TRUE(logOnly.options);
  // With --log and no mask given, every channel is on: 31 is bits 0 to 4 set.
  EXPECT_EQ(logOnly.options->logChannels, 31) << "all channels by default";

  const auto simulate = ParseCommandLine({"--simulate"});
  ASSERT_TRUE(simulate.options);
  // Simulation moves the drone host to the loopback interface.
  EXPECT_EQ(simulate.options->droneHost, "127.0.0.1");

  const auto replay = ParseCommandLine({"--replay", "flight.log"});
  ASSERT_TRUE(replay.options);
  EXPECT_EQ(replay.options->replayFile, "flight.log");
  // Replay turns simulation on by itself and takes the same loopback host.
  EXPECT_TRUE(replay.options->simulate) << "the built-in simulator plays it";
  EXPECT_EQ(replay.options->droneHost, "127.0.0.1");
}

TEST(CommandLine, RejectsBadInputWithOneClearLine) {
  // Each entry is rejected on its own: a host with too few parts or given as a name, an option
  // without its value, a mask above 31 or not a whole number, a mask without --log, a settings
  // directory that does not exist, --drone together with --simulate or --replay, an empty replay
  // name, a battery warning of 0 or 101, and an unknown option.
  const std::vector<std::vector<std::string>> bad = {
      {"--drone", "192.168.1"},
      {"--drone", "drone.local"},
      {"--drone"},
      {"--log-channels", "32"},
      {"--log", "x", "--log-channels", "-1"},
      {"--log", "x", "--log-channels", "7x"},
      {"--log-channels", "3"},
      {"--settings-dir", "/nonexistent-ornix"},
      {"--simulate", "--drone", "127.0.0.2"},
      {"--drone", "127.0.0.2", "--replay", "flight.log"},
      {"--replay"},
      {"--replay", ""},
      {"--battery-warning", "0"},
      {"--battery-warning", "101"},
      {"--battery-warning"},
      {"--frobnicate"},
  };
  for (const auto& args : bad) {
    const auto result = ParseCommandLine(args);
    EXPECT_FALSE(result.options) << args.front();
    // rfind from position 0 only matches at the start, so the error must begin with the program's
    // prefix.
    EXPECT_EQ(result.error.rfind("ornix-flight: ", 0), 0u) << result.error;
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
  }
}

}  // namespace
}  // namespace ornix
