// The decoder-lag rule: a lasting reordering delay is told from a busy moment.
#include "video/decoder_lag.h"

#include <gtest/gtest.h>

namespace ornix {
namespace {

constexpr int64_t kFrameNs = 33'000'000;

// Frames every 33 ms; each picture comes out `held` frames later than its own frame went in.
DecoderLagMonitor Decode(int frames, int held) {
  DecoderLagMonitor monitor;
  for (int i = 0; i < frames; ++i) {
    monitor.FrameIn(i * kFrameNs);
    if (i >= held) monitor.PictureOut((i - held) * kFrameNs);
  }
  return monitor;
}

TEST(DecoderLag, ALastingDelayOfEvenOneFrameIsLaggingAndALowDelayDecoderIsNot) {
  EXPECT_FALSE(Decode(300, 0).Lagging());
  for (int held : {1, 2, 9}) {
    EXPECT_FALSE(Decode(held + DecoderLagMonitor::kLaggingPictures - 1, held).Lagging()) << held;
    EXPECT_TRUE(Decode(held + DecoderLagMonitor::kLaggingPictures, held).Lagging()) << held;
  }
}

TEST(DecoderLag, BurstsAndFramesReadTogetherAreNotLagging) {
  DecoderLagMonitor monitor;
  int64_t now = 0;
  for (int i = 0; i < 100; ++i) {
    now += kFrameNs;
    // Every other time two frames come in one read (same arrival) and their pictures follow.
    monitor.FrameIn(now);
    if (i % 2) monitor.FrameIn(now);
    monitor.PictureOut(now);
    if (i % 2) monitor.PictureOut(now);
  }
  EXPECT_FALSE(monitor.Lagging());

  // A busy moment: ten pictures late, then the decoder catches up.
  for (int i = 0; i < 10; ++i) {
    monitor.FrameIn(now + (i + 1) * kFrameNs);
    monitor.PictureOut(now + i * kFrameNs);
  }
  monitor.PictureOut(now + 10 * kFrameNs);
  EXPECT_FALSE(monitor.Lagging());
}

TEST(DecoderLag, AFreshDecoderStartsClean) {
  DecoderLagMonitor monitor = Decode(100, 1);
  ASSERT_TRUE(monitor.Lagging());
  monitor.Restart();
  EXPECT_FALSE(monitor.Lagging());
}

}  // namespace
}  // namespace ornix
