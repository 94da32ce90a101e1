// The recording's plain rules: the time stamps from the first key frame on, and the names and
// clock text the pilot sees.
#include <gtest/gtest.h>

#include "video/media_files.h"
#include "video/recording_timeline.h"

namespace ornix {
namespace {

TEST(RecordingTimelineTest, StartsAtTheFirstKeyFrameAndCountsFromItsArrival) {
  RecordingTimeline timeline;
  EXPECT_FALSE(timeline.Admit(1'000'000'000, false));  // a predicted frame cannot start a file
  EXPECT_EQ(timeline.Admit(1'033'000'000, true), 0);
  EXPECT_EQ(timeline.Admit(1'066'000'000, false), 33'000'000);
  EXPECT_EQ(timeline.Admit(2'033'000'000, true), 1'000'000'000);
}

TEST(RecordingTimelineTest, FramesArrivingTogetherOrOutOfOrderStillGetGrowingTimeStamps) {
  RecordingTimeline timeline;
  const int64_t step = RecordingTimeline::kMinStepNs;
  ASSERT_EQ(timeline.Admit(500, true), 0);
  EXPECT_EQ(timeline.Admit(500, false), step);                   // read in the same chunk
  EXPECT_EQ(timeline.Admit(400, false), 2 * step);               // the clock went back
  EXPECT_EQ(timeline.Admit(500 + 40 * step, false), 40 * step);  // and on at the real time
}

TEST(MediaFilesTest, NamesSortByTimeAndTheClockGrowsHoursPastAnHour) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 3;
  t.tm_sec = 9;
  EXPECT_EQ(MediaFileName(t, "mkv"), "ornix-flight_2026-01-05_07-03-09.mkv");
  EXPECT_EQ(MediaFileName(t, "png"), "ornix-flight_2026-01-05_07-03-09.png");

  const std::pair<int64_t, const char*> clocks[] = {{0, "REC 00:00"},           {999, "REC 00:00"},
                                                    {65'000, "REC 01:05"},      {3'599'999, "REC 59:59"},
                                                    {3'600'000, "REC 1:00:00"}, {-5, "REC 00:00"}};
  for (const auto& [ms, text] : clocks) EXPECT_EQ(RecordingClockText(ms), text) << ms;
}

}  // namespace
}  // namespace ornix
