#pragma once
// Work cut into bands, done by the calling thread and one helper thread at once: each band goes
// to whichever of the two is free first, so a helper that the machine does not run in time costs
// only its wake-up, never a wait. The helper thread starts with the first work of several bands:
// a user that never needs it (small pictures) has no idle thread. A thread that is awake anyway
// may stand in for the helper (JoinRunAfter), sparing its wake-up.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace ornix {

class ParallelBands {
 public:
  // The helper thread will be named `threadName`.
  explicit ParallelBands(const char* threadName) : threadName_(threadName) {}
  // Stops the helper, if it started, and waits for it.
  ~ParallelBands();
  ParallelBands(const ParallelBands&) = delete;
  ParallelBands& operator=(const ParallelBands&) = delete;

  // Calls `work(band)` once for every band in [0, bands), some on the helper; returns when all
  // are done. A single band is done on the calling thread alone. One caller at a time.
  void Run(int bands, const std::function<void(int band)>& work);

  // Any thread: how many Runs of several bands have started so far.
  uint64_t RunsStarted() const { return job_.load(); }
  // For a thread with nothing to do for a moment: once a Run has started after `runs` (a
  // RunsStarted() value), takes bands of the Run in progress beside its caller. Waits up to
  // `patience` for it, awake: it is about to start, and the wait is shorter than a wake-up. A Run
  // that finds such a thread waiting leaves the helper asleep. Returns once no band is left to
  // take, at once when the Run is already done. One such thread at a time.
  void JoinRunAfter(uint64_t runs, std::chrono::nanoseconds patience);

 private:
  void Start();
  void Help();
  void TakeBands(const std::function<void(int)>& work, int bands);
  void Share(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable wake_;                    // a new job, or the end
  std::condition_variable idle_;                    // the helper has left a job
  const std::function<void(int)>* work_ = nullptr;  // the job the helper may join; null once it is done
  int bands_ = 0;
  std::atomic<uint64_t> job_{0};  // Runs started; changed under the lock, watched without it too
  int helping_ = 0;               // threads taking bands beside the caller
  bool ending_ = false;
  std::atomic<int> next_{0};                 // the next band nobody has taken
  std::atomic<bool> standInWaiting_{false};  // a JoinRunAfter is waiting for a Run
  const char* const threadName_;
  std::thread thread_;  // started by the first Run of several bands
};

}  // namespace ornix
