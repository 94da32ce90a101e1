#include "video/parallel_bands.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ornix {
namespace {

TEST(ParallelBands, EveryBandIsDoneOnceBeforeRunReturns) {
  ParallelBands bands("test-bands");
  for (int run = 0; run < 200; ++run) {
    std::array<std::atomic<int>, 8> done{};
    bands.Run(8, [&](int band) { ++done[static_cast<size_t>(band)]; });
    for (const std::atomic<int>& count : done) ASSERT_EQ(count.load(), 1) << "run " << run;
  }
  bands.Run(0, [](int) { FAIL() << "no band to do"; });
}

// A single band is not worth a hand-over: it is done where it is asked for.
TEST(ParallelBands, ASingleBandIsDoneOnTheCallingThread) {
  ParallelBands bands("test-bands");
  std::thread::id doneOn;
  bands.Run(1, [&](int band) {
    EXPECT_EQ(band, 0);
    doneOn = std::this_thread::get_id();
  });
  EXPECT_EQ(doneOn, std::this_thread::get_id());
}

TEST(ParallelBands, TheHelperTakesBandsWhileTheCallerIsBusy) {
  ParallelBands bands("test-bands");
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable helped;
  bool helperDidOne = false;
  bands.Run(4, [&](int) {
    std::unique_lock lock(mutex);
    if (std::this_thread::get_id() != caller) {
      helperDidOne = true;
      helped.notify_all();
      return;
    }
    // The caller holds its first band until the helper has done one of the others.
    helped.wait_for(lock, std::chrono::seconds(10), [&] { return helperDidOne; });
  });
  EXPECT_TRUE(helperDidOne);
}

}  // namespace
}  // namespace ornix
