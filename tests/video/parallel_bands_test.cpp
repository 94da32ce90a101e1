#include "video/parallel_bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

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

// The decoding thread, awake once it has written a picture, takes a share of the paint that
// shows it.
TEST(ParallelBands, AStandInTakesBandsOfTheNextRun) {
  ParallelBands bands("test-bands");
  std::mutex mutex;
  std::condition_variable ready;
  bool standInStarted = false;
  std::thread::id standInId;
  const uint64_t runs = bands.RunsStarted();
  std::thread standIn([&] {
    {
      std::lock_guard lock(mutex);
      standInId = std::this_thread::get_id();
      standInStarted = true;
    }
    ready.notify_all();
    bands.JoinRunAfter(runs, std::chrono::seconds(10));
  });
  {
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return standInStarted; });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the stand-in waiting for the Run
  std::vector<std::thread::id> doneBy(8);
  bands.Run(8, [&](int band) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    doneBy[static_cast<size_t>(band)] = std::this_thread::get_id();
  });
  standIn.join();
  EXPECT_EQ(bands.RunsStarted(), runs + 1);
  EXPECT_NE(std::find(doneBy.begin(), doneBy.end(), standInId), doneBy.end());
  EXPECT_EQ(std::find(doneBy.begin(), doneBy.end(), std::thread::id()), doneBy.end());
}

TEST(ParallelBands, AStandInLeavesARunThatIsDoneOrDoesNotComeAlone) {
  ParallelBands bands("test-bands");
  std::atomic<int> done{0};
  const uint64_t before = bands.RunsStarted();
  {
    // Gone once Run returns: a stand-in coming later must not call it.
    const std::function<void(int)> work = [&](int) { ++done; };
    bands.Run(4, work);
  }
  bands.JoinRunAfter(before, std::chrono::seconds(10));
  bands.JoinRunAfter(bands.RunsStarted(), std::chrono::milliseconds(1));
  EXPECT_EQ(done.load(), 4);
  bands.Run(4, [&](int) { ++done; });  // the helper still serves a Run after a stand-in gave up
  EXPECT_EQ(done.load(), 8);
}

}  // namespace
}  // namespace ornix
