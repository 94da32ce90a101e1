/*
 * Drives CommandScriptRunner with a fake clock and a sender that records each text with the tick
 * it went out at. Run queues a script. Each Service call sends every step now due and returns the
 * milliseconds until the next one, or nothing once all work is done. The gap given with a step
 * delays whatever follows it, including the next script. As the expectations show, configuration
 * sends carry a "CONFIG: " prefix and plain sends do not.
 */
#include "config/command_script.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/recording_sender.h"

namespace ornix {
namespace {

using testing::FakeClock;
using testing::RecordingSender;

struct CommandScriptTest : ::testing::Test {
  // Starts at 1000 ms, so the expected ticks below read as offsets from it.
  FakeClock clock{1000};
  RecordingSender sender{&clock};
  CommandScriptRunner runner{clock, sender};

  // Ticks the runner as a timer would: at each due time, never earlier.
  void RunToEnd() {
    while (const auto next = runner.Service()) clock.Advance(*next);
  }
};

TEST_F(CommandScriptTest, SendsAtOnceThenEachStepAfterTheGapOfTheOneBefore) {
  CommandScript script;
  script.AddCommand("A=#", 20);
  script.AddCommand("B=#", 0);
  script.AddCommand("C=#", 5);
  int done = 0;
  script.AddAction([&] { done = static_cast<int>(clock.TickCount()); });
  runner.Run(std::move(script));

  EXPECT_EQ(runner.Service(), 20u);  // A went out at once
  ASSERT_EQ(sender.sent.size(), 1u);
  clock.Advance(19);
  EXPECT_EQ(runner.Service(), 1u);  // an early tick sends nothing
  EXPECT_EQ(sender.sent.size(), 1u);
  clock.Advance(1);
  // At 1020 B goes out; its zero gap lets C go at once, and C's 5 ms gap puts the action at 1025.
  EXPECT_EQ(runner.Service(), 5u);  // B and C at 1020, then 5 ms before the action
  clock.Advance(5);
  EXPECT_EQ(runner.Service(), std::nullopt);
  EXPECT_FALSE(runner.Busy());

  ASSERT_EQ(sender.sent.size(), 3u);
  EXPECT_EQ(sender.sent, (std::vector<std::string>{"CONFIG: A=#", "CONFIG: B=#", "CONFIG: C=#"}));
  EXPECT_EQ(sender.ticks[0], 1000u);
  EXPECT_EQ(sender.ticks[1], 1020u);
  EXPECT_EQ(sender.ticks[2], 1020u);
  EXPECT_EQ(done, 1025);
}

TEST_F(CommandScriptTest, ASecondScriptWaitsForTheFirstAndItsLastGap) {
  CommandScript first;
  first.AddCommand("first=#", 20);
  CommandScript second;
  second.AddCommand("second=#");
  runner.Run(std::move(first));
  // first=# goes out at 1000. The second script, queued at 1003, must still wait for the 20 ms
  // gap, so the two sends are 20 apart.
  runner.Service();
  clock.Advance(3);
  runner.Run(std::move(second));
  RunToEnd();
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(sender.sent[1], "CONFIG: second=#");
  EXPECT_EQ(sender.ticks[1] - sender.ticks[0], 20u);
}

TEST_F(CommandScriptTest, GapsSurviveTheTickCounterWrapping) {
  // 16 ms before the 32-bit counter wraps: A goes out at this tick, and its 20 ms gap lands at 4
  // after the wrap.
  clock.Set(0xFFFFFFF0u);
  CommandScript script;
  script.AddCommand("A=#", 20);
  script.AddCommand("B=#");
  runner.Run(std::move(script));
  RunToEnd();
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(sender.ticks[1], 4u);
}

TEST_F(CommandScriptTest, AnActionMayStartAnotherScript) {
  CommandScript script;
  script.AddAction([&] {
    CommandScript more;
    more.AddCommand("more=#");
    runner.Run(std::move(more));
  });
  runner.Run(std::move(script));
  RunToEnd();
  EXPECT_EQ(sender.sent, std::vector<std::string>{"CONFIG: more=#"});
}

TEST_F(CommandScriptTest, WaitsSendNothingAndPlainCommandsTakeThePlainSend) {
  CommandScript script;
  // Waits only delay: P goes at 1015, then its 5 ms gap and the 7 ms wait put C at 1027.
  script.AddWait(15);
  script.AddPlainCommand("P=#", 5);
  script.AddWait(7);
  script.AddCommand("C=#");
  runner.Run(std::move(script));
  RunToEnd();
  EXPECT_EQ(sender.sent, (std::vector<std::string>{"P=#", "CONFIG: C=#"}));
  EXPECT_EQ(sender.ticks, (std::vector<uint32_t>{1015, 1027}));
}

TEST_F(CommandScriptTest, NewWorkAsksForAnEarlierTickAndClearDropsWhatIsLeft) {
  int asked = 0;
  // Run on an idle runner calls scheduleChanged once, so the timer can be armed for the new work.
  runner.scheduleChanged = [&] { ++asked; };
  CommandScript script;
  script.AddCommand("A=#", 20);
  script.AddCommand("B=#");
  runner.Run(std::move(script));
  EXPECT_EQ(asked, 1);
  runner.Service();
  // Clear drops B, which was due at 1020, so the next Service finds nothing to do.
  runner.Clear();
  clock.Advance(20);
  EXPECT_EQ(runner.Service(), std::nullopt);
  EXPECT_EQ(sender.sent, std::vector<std::string>{"CONFIG: A=#"});
}

}  // namespace
}  // namespace ornix
