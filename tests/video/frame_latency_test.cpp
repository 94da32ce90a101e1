/*
 * Tests the latency window: Add takes two times whose difference is one sample, and MedianMs
 * counts only the samples from the last second before the time asked; Percentile picks by nearest
 * rank.
 */
#include "video/frame_latency.h"

#include <gtest/gtest.h>

namespace ornix {
namespace {

constexpr int64_t kMs = 1'000'000;

TEST(FrameLatency, MedianCoversOnlyTheLastSecond) {
  FrameLatency latency;
  EXPECT_EQ(latency.MedianMs(0), 0);
  latency.Add(100 * kMs, 99 * kMs);     // 1 ms, ages out first
  latency.Add(900 * kMs, 897 * kMs);    // 3 ms
  latency.Add(1000 * kMs, 995 * kMs);   // 5 ms
  latency.Add(1050 * kMs, 1046 * kMs);  // 4 ms
  EXPECT_DOUBLE_EQ(latency.MedianMs(1050 * kMs), 3) << "1, 3, 4, 5: all within a second";
  EXPECT_DOUBLE_EQ(latency.MedianMs(1200 * kMs), 4) << "3, 4, 5";
  EXPECT_DOUBLE_EQ(latency.MedianMs(3000 * kMs), 0);
}

TEST(FrameLatency, PercentileByNearestRank) {
  std::vector<double> samples;
  for (int i = 100; i >= 1; --i) samples.push_back(i);
  // Nearest rank for 50 of 100 values is rank ceil(0.5 * 100) = 50, the value 50, whatever order
  // the input comes in.
  EXPECT_DOUBLE_EQ(Percentile(samples, 50), 50);
  EXPECT_DOUBLE_EQ(Percentile(samples, 95), 95);
  EXPECT_DOUBLE_EQ(Percentile(samples, 100), 100);
  EXPECT_DOUBLE_EQ(Percentile({7}, 95), 7);
  EXPECT_DOUBLE_EQ(Percentile({}, 50), 0);
}

}  // namespace
}  // namespace ornix
