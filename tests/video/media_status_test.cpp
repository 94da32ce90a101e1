// The REC clock and the snapshot confirmation on a fake clock: what the panel and the title are
// told, when, and when the recorder is looked at. The clock starts just before its counter wraps,
// so every case also runs across the wrap.
#include "video/media_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_clock.h"

namespace ornix {
namespace {

using testing::FakeClock;
using testing::RunService;

class MediaStatusTest : public ::testing::Test, protected MediaStatusDisplay {
 protected:
  void ShowMediaStatus(const std::string& status) override { shown.push_back(status); }
  void CheckRecorder() override {
    checks.push_back(clock.TickCount() - kStart);
    if (recorderFails) status.RecordingStopped();
  }
  // What was shown last, after running the service for `ms`.
  std::string ShownAfter(uint32_t ms) {
    RunService(status, clock, ms);
    return shown.empty() ? "(nothing)" : shown.back();
  }

  static constexpr uint32_t kStart = 0xFFFFFF00u;
  FakeClock clock{kStart};
  MediaStatus status{clock, *this};
  std::vector<std::string> shown;
  std::vector<uint32_t> checks;  // ms from the start
  bool recorderFails = false;
};

TEST_F(MediaStatusTest, TheRecClockChangesOnEachWholeSecondAndTheRecorderIsCheckedFourTimesASecond) {
  EXPECT_EQ(status.Service(), std::nullopt) << "nothing to do before a recording";
  status.RecordingStarted();
  EXPECT_EQ(shown, std::vector<std::string>{"REC 00:00"}) << "shown at once";
  EXPECT_EQ(ShownAfter(999), "REC 00:00");
  EXPECT_EQ(ShownAfter(1), "REC 00:01");
  EXPECT_EQ(ShownAfter(2000), "REC 00:03");
  EXPECT_EQ(shown, (std::vector<std::string>{"REC 00:00", "REC 00:01", "REC 00:02", "REC 00:03"}))
      << "each text once";
  EXPECT_EQ(checks,
            (std::vector<uint32_t>{250, 500, 750, 1000, 1250, 1500, 1750, 2000, 2250, 2500, 2750, 3000}));

  EXPECT_EQ(ShownAfter(3'597'000), "REC 1:00:00");

  status.RecordingStopped();
  EXPECT_EQ(shown.back(), "") << "cleared at once";
  const size_t checked = checks.size();
  EXPECT_EQ(status.Service(), std::nullopt);
  RunService(status, clock, 5000);
  EXPECT_EQ(checks.size(), checked) << "no recorder to look at";
}

TEST_F(MediaStatusTest, ARecordingStartedAgainCountsFromItsOwnStart) {
  status.RecordingStarted();
  RunService(status, clock, 2600);
  status.RecordingStarted();  // the video restarted: the recording goes on in a new file
  EXPECT_EQ(shown.back(), "REC 00:00");
  checks.clear();
  EXPECT_EQ(ShownAfter(999), "REC 00:00");
  EXPECT_EQ(ShownAfter(1), "REC 00:01");
  EXPECT_EQ(checks, (std::vector<uint32_t>{2850, 3100, 3350, 3600})) << "the checks keep to the new start";
}

TEST_F(MediaStatusTest, AfterTheWindowWasBusyTheClockStillTurnsOnTheSecond) {
  status.RecordingStarted();
  clock.Advance(1100);  // no tick for a while: the checks missed are dropped, not bunched
  EXPECT_EQ(ShownAfter(899), "REC 00:01");
  EXPECT_EQ(ShownAfter(1), "REC 00:02");
  EXPECT_EQ(checks, (std::vector<uint32_t>{1100, 1350, 1600, 1850}));
}

TEST_F(MediaStatusTest, ARecorderThatFailsStopsTheClockFromItsCheck) {
  status.RecordingStarted();
  RunService(status, clock, 1100);
  recorderFails = true;
  RunService(status, clock, 1000);
  EXPECT_EQ(checks.back(), 1250u) << "the first check after the failure";
  EXPECT_EQ(shown.back(), "");
  EXPECT_EQ(status.Service(), std::nullopt);
}

TEST_F(MediaStatusTest, TheSnapshotConfirmationShowsForTwoSecondsFromTheLastSnapshotBesideTheClock) {
  status.SnapshotSaved();
  EXPECT_EQ(shown.back(), "SNAPSHOT SAVED");
  EXPECT_EQ(status.Service(), MediaStatus::kConfirmationMs) << "it asks for its end, nothing sooner";
  EXPECT_EQ(ShownAfter(1999), "SNAPSHOT SAVED");
  EXPECT_EQ(ShownAfter(1), "");
  EXPECT_EQ(status.Service(), std::nullopt);

  status.RecordingStarted();
  RunService(status, clock, 1500);
  status.SnapshotSaved();
  EXPECT_EQ(shown.back(), "REC 00:01  SNAPSHOT SAVED");
  RunService(status, clock, 1500);
  status.SnapshotSaved();  // a second one while the first is shown: two seconds from this one
  EXPECT_EQ(ShownAfter(1999), "REC 00:04  SNAPSHOT SAVED");
  EXPECT_EQ(ShownAfter(1), "REC 00:05");
  status.RecordingStopped();
  EXPECT_EQ(shown.back(), "");
}

}  // namespace
}  // namespace ornix
