// The recording's plain rules: the bounded hand-over to the writer, the time stamps from the first
// key frame on, and the names and clock text the pilot sees.
#include <gtest/gtest.h>

#include <thread>

#include "video/media_files.h"
#include "video/recording_queue.h"
#include "video/recording_timeline.h"

namespace ornix {
namespace {

RecordedFrame Frame(size_t bytes, int64_t timestampNs = 0) {
  return RecordedFrame{std::vector<uint8_t>(bytes, 0x42), timestampNs, false};
}

TEST(RecordingQueueTest, RefusesAFrameThatWouldPassTheBoundAndTakesOnesAgainWhenDrained) {
  RecordingQueue queue(1000);
  EXPECT_TRUE(queue.Offer(Frame(600, 1)));
  EXPECT_TRUE(queue.Offer(Frame(400, 2)));
  EXPECT_FALSE(queue.Offer(Frame(1)));  // exactly full: the disk is behind
  EXPECT_EQ(queue.Next()->TimestampNs, 1);
  EXPECT_TRUE(queue.Offer(Frame(600, 3)));
  EXPECT_EQ(queue.Next()->TimestampNs, 2);
  EXPECT_EQ(queue.Next()->TimestampNs, 3);
}

TEST(RecordingQueueTest, CloseHandsOutWhatWaitsThenEndsAndAbandonDropsIt) {
  RecordingQueue closed(1000);
  ASSERT_TRUE(closed.Offer(Frame(10, 7)));
  closed.Close();
  EXPECT_FALSE(closed.Offer(Frame(10)));
  EXPECT_EQ(closed.Next()->TimestampNs, 7);
  EXPECT_FALSE(closed.Next().has_value());

  RecordingQueue abandoned(1000);
  ASSERT_TRUE(abandoned.Offer(Frame(10)));
  abandoned.Abandon();
  EXPECT_FALSE(abandoned.Next().has_value());
  EXPECT_FALSE(abandoned.Offer(Frame(10)));
}

TEST(RecordingQueueTest, AWaitingConsumerWakesForAFrameAndForTheEnd) {
  RecordingQueue queue(1000);
  std::vector<int64_t> taken;
  std::thread consumer([&] {
    while (auto frame = queue.Next()) taken.push_back(frame->TimestampNs);
  });
  for (int64_t i = 1; i <= 50; ++i)
    while (!queue.Offer(Frame(100, i))) std::this_thread::yield();
  queue.Close();
  consumer.join();
  ASSERT_EQ(taken.size(), 50u);
  for (size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], static_cast<int64_t>(i) + 1);
}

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
