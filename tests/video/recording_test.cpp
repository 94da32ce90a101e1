// The recording's plain rules: the time stamps from the first key frame on, the flight data
// subtitles, and the names and clock text the pilot sees.
#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "video/flight_subtitles.h"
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

TEST(FlightSubtitleTest, TheFiguresLineThenTheBatteryWithTheFlightTimeAndTheWarning) {
  struct Case {
    int heading, altitude, vx, vy, battery;
    std::optional<uint32_t> flightTimeMs;
    bool low;
    const char* text;
  };
  const Case cases[] = {
      {158, 195, -66, -3, 80, std::nullopt, false, "HDG  158 | ALT 195 | Vx -66 | Vy -03\nBAT  080"},
      {7, 2, 0, 12, 15, 65'000, true,
       "HDG  007 | ALT 002 | Vx  00 | Vy  12\nBAT  015 | Time:  01: 05  LOW BATTERY"},
      {0, 0, 0, 0, 9, std::nullopt, true, "HDG  000 | ALT 000 | Vx  00 | Vy  00\nBAT  009  LOW BATTERY"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FlightSubtitleText(c.heading, c.altitude, c.vx, c.vy, c.battery, c.flightTimeMs, c.low),
              c.text);
}

constexpr int64_t kMs = 1'000'000;

TEST(SubtitleTimelineTest, EachEntryLastsUntilTheNextFiguresAndComesOnceEnded) {
  SubtitleTimeline subtitles;
  EXPECT_FALSE(subtitles.Frame(5000 * kMs, 0));  // the first frame's arrival starts the timeline
  EXPECT_FALSE(subtitles.Shown(5200 * kMs, "a"));
  EXPECT_FALSE(subtitles.Shown(5250 * kMs, "b"));  // 50 ms after the last: at most 10 a second
  EXPECT_EQ(subtitles.Shown(5333 * kMs, "c"), (SubtitleEntry{200 * kMs, 133 * kMs, "a"}));
  EXPECT_FALSE(subtitles.Frame(5000 * kMs, 400 * kMs));
  EXPECT_EQ(subtitles.Shown(5466 * kMs, "d"), (SubtitleEntry{333 * kMs, 133 * kMs, "c"}));
  // The recording ends: the last figures are shown with the last frame.
  EXPECT_EQ(subtitles.Finish(), (SubtitleEntry{466 * kMs, 34 * kMs, "d"}));
  EXPECT_FALSE(subtitles.Finish());
}

TEST(SubtitleTimelineTest, FiguresNotRenewedLeaveTheScreenASecondAfterTheyCame) {
  SubtitleTimeline subtitles;
  subtitles.Frame(0, 0);
  EXPECT_FALSE(subtitles.Shown(100 * kMs, "a"));
  EXPECT_FALSE(subtitles.Frame(0, 1050 * kMs));
  EXPECT_EQ(subtitles.Frame(0, 1133 * kMs), (SubtitleEntry{100 * kMs, 1000 * kMs, "a"}));
  EXPECT_FALSE(subtitles.Frame(0, 3000 * kMs));
  EXPECT_FALSE(subtitles.Shown(3010 * kMs, "b"));
  EXPECT_EQ(subtitles.Shown(3200 * kMs, "c"), (SubtitleEntry{3010 * kMs, 190 * kMs, "b"}));
}

TEST(SubtitleTimelineTest, FiguresShownBeforeTheFirstFrameStartItUnlessTheyAreStale) {
  SubtitleTimeline fresh;
  EXPECT_FALSE(fresh.Shown(4500 * kMs, "early"));
  EXPECT_FALSE(fresh.Frame(5000 * kMs, 0));
  // Shown from the first frame until a second after they came.
  EXPECT_EQ(fresh.Frame(5000 * kMs, 500 * kMs), (SubtitleEntry{0, 500 * kMs, "early"}));

  SubtitleTimeline replaced;
  EXPECT_FALSE(replaced.Shown(4500 * kMs, "early"));
  EXPECT_FALSE(replaced.Shown(4800 * kMs, "later"));
  EXPECT_FALSE(replaced.Frame(5000 * kMs, 0));
  EXPECT_EQ(replaced.Shown(5100 * kMs, "on"), (SubtitleEntry{0, 100 * kMs, "later"}));

  SubtitleTimeline stale;
  EXPECT_FALSE(stale.Shown(3900 * kMs, "old"));
  EXPECT_FALSE(stale.Frame(5000 * kMs, 0));
  EXPECT_FALSE(stale.Finish());

  SubtitleTimeline noVideo;
  EXPECT_FALSE(noVideo.Shown(3900 * kMs, "figures"));
  EXPECT_FALSE(noVideo.Finish());
}

TEST(MediaFilesTest, NamesComeFromTheClocksLocalTimeAndSortByTimeAndTheClockGrowsHoursPastAnHour) {
  testing::FakeClock clock;
  MediaFileNames recordings(clock, "mkv");
  MediaFileNames snapshots(clock, "png");
  clock.localTime = {2026, 1, 5, {7, 3, 9, 999}};
  EXPECT_EQ(recordings.Next(), "ornix-flight_2026-01-05_07-03-09.mkv");
  EXPECT_EQ(snapshots.Next(), "ornix-flight_2026-01-05_07-03-09.png") << "a kind of its own";
  // More files in the same second: none truncates the last, and they still sort by time.
  EXPECT_EQ(recordings.Next(), "ornix-flight_2026-01-05_07-03-09_2.mkv");
  EXPECT_EQ(recordings.Next(), "ornix-flight_2026-01-05_07-03-09_3.mkv");
  EXPECT_LT(std::string("ornix-flight_2026-01-05_07-03-09.mkv"), "ornix-flight_2026-01-05_07-03-09_2.mkv");
  clock.localTime = {2026, 12, 31, {23, 59, 59, 0}};
  EXPECT_EQ(recordings.Next(), "ornix-flight_2026-12-31_23-59-59.mkv") << "a new second starts again";

  const std::pair<int64_t, const char*> clocks[] = {{0, "REC 00:00"},           {999, "REC 00:00"},
                                                    {65'000, "REC 01:05"},      {3'599'999, "REC 59:59"},
                                                    {3'600'000, "REC 1:00:00"}, {-5, "REC 00:00"}};
  for (const auto& [ms, text] : clocks) EXPECT_EQ(RecordingClockText(ms), text) << ms;
}

}  // namespace
}  // namespace ornix
