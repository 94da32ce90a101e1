/*
 * Checks the debug log against a fixed clock. Lines are written only after Restart or Confirm
 * picks a file, and only for channels in the mask. Each line starts with the time of day in the
 * user's time separator and ends with CR LF. CountingClock counts time reads, so the tests can
 * show that an unopened log or a disabled channel never builds a time stamp. Each test gets its
 * own file, and TearDown removes it.
 */
#include "base/debug_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/fixtures.h"

namespace ornix {
namespace {

// Counts reads of the time of day, so a test can prove a disabled channel never reads it.
class CountingClock : public Clock {
 public:
  uint32_t TickCount() const override { return 0; }
  DateTime LocalDateTime() const override {
    // Only this read is counted; TickCount stays uncounted because the tests assert only about
    // time stamps.
    ++reads;
    // Gives 14 h 3 min 7 s 45 ms, which every expected line shows as 14:03:07:045, with the
    // milliseconds padded to three digits.
    return {2026, 12, 13, {14, 3, 7, 45}};
  }
  mutable int reads = 0;
};

class DebugLogTest : public ::testing::Test {
 protected:
  // The process id and the test name keep this file apart from other runs and other tests, so the
  // existence and content checks see only this test's writes.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("ornix-log-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log"))
                         .string();
  void TearDown() override { std::filesystem::remove(path); }
};

TEST_F(DebugLogTest, NothingIsWrittenBeforeAFileIsChosen) {
  CountingClock clock;
  DebugLog log(clock, NumberFormat{});
  log(kLogUdp5556Out, "U5556o : timer event");
  // Before a file is chosen, nothing is formatted: the clock stays unread and no file appears.
  EXPECT_EQ(clock.reads, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DebugLogTest, WritesTimeStampedLinesOfEnabledChannelsOnly) {
  CountingClock clock;
  DebugLog log(clock, NumberFormat{'.', ':'});
  ASSERT_TRUE(log.Restart(path, kLogUdp5554In));
  // The channel bit decides, not the text's prefix: this line is dropped, and the next one, tagged
  // T5556o, is written because kLogUdp5554In is enabled.
  log(kLogUdp5556Out, "U5556o : timer event");
  EXPECT_EQ(clock.reads, 0) << "a disabled channel must not read the clock";
  log(kLogUdp5554In, "T5556o : attempt to create socket");
  EXPECT_EQ(testing::ReadFile(path), "14:03:07:045 T5556o : attempt to create socket\r\n");
}

TEST_F(DebugLogTest, UsesTheUserTimeSeparatorAndKeepsTheCommandCarriageReturn) {
  CountingClock clock;
  DebugLog log(clock, NumberFormat{'.', '.'});
  ASSERT_TRUE(log.Restart(path, kLogAllChannels));
  log(kLogUdp5556Out, "U5556o : CMD=AT*FTRIM=9\r");
  // The message's own trailing CR is kept and CR LF is still appended, giving CR CR LF.
  EXPECT_EQ(testing::ReadFile(path), "14.03.07.045 U5556o : CMD=AT*FTRIM=9\r\r\n");
}

TEST_F(DebugLogTest, RestartEmptiesTheFileAndAFailureTurnsLoggingOff) {
  CountingClock clock;
  DebugLog log(clock, NumberFormat{});
  ASSERT_TRUE(log.Restart(path, kLogAllChannels));
  log(kLogJoystick, "first");
  // A second Restart on the same path truncates the file, so only "second" remains.
  ASSERT_TRUE(log.Restart(path, kLogAllChannels));
  log(kLogJoystick, "second");
  EXPECT_EQ(testing::ReadFile(path), "14:03:07:045 second\r\n");

  // Both failures, a directory that does not exist and an empty path, return false and clear
  // LogMask, so later calls write nothing.
  EXPECT_FALSE(log.Restart("/nonexistent-dir/x.log", kLogAllChannels));
  EXPECT_EQ(log.LogMask, 0);
  EXPECT_FALSE(log.Restart("", kLogAllChannels));
  EXPECT_EQ(log.LogMask, 0);
}

TEST_F(DebugLogTest, ConfirmingTheRunningFileKeepsItsLinesAndAnotherFileStartsAnew) {
  CountingClock clock;
  DebugLog log(clock, NumberFormat{});
  ASSERT_TRUE(log.Confirm(path, kLogJoystick));
  log(kLogJoystick, "first");
  // Confirm with the path already open keeps the file and only widens the mask, so the next line
  // is appended after "first".
  ASSERT_TRUE(log.Confirm(path, kLogJoystick | kLogUdp5554In));
  log(kLogUdp5554In, "second");
  EXPECT_EQ(testing::ReadFile(path), "14:03:07:045 first\r\n14:03:07:045 second\r\n");

  const std::string other = path + ".other";
  ASSERT_TRUE(log.Confirm(other, kLogJoystick));
  log(kLogJoystick, "third");
  EXPECT_EQ(testing::ReadFile(other), "14:03:07:045 third\r\n");
  // Moving to another file closed this one, so confirming it again creates it empty.
  ASSERT_TRUE(log.Confirm(path, kLogJoystick));
  EXPECT_EQ(testing::ReadFile(path), "") << "back to a file that is no longer open: created anew";
  std::filesystem::remove(other);
}

}  // namespace
}  // namespace ornix
