#pragma once
// Work cut into bands, done by the calling thread and one helper thread at once: each band goes
// to whichever of the two is free first, so a helper that the machine does not run in time costs
// only its wake-up, never a wait.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace ornix {

class ParallelBands {
 public:
  // Starts the helper thread, named `threadName`.
  explicit ParallelBands(const char* threadName);
  // Stops the helper and waits for it.
  ~ParallelBands();
  ParallelBands(const ParallelBands&) = delete;
  ParallelBands& operator=(const ParallelBands&) = delete;

  // Calls `work(band)` once for every band in [0, bands), some on the helper; returns when all
  // are done. One caller at a time.
  void Run(int bands, const std::function<void(int band)>& work);

 private:
  void Help();
  void TakeBands(const std::function<void(int)>& work, int bands);

  std::mutex mutex_;
  std::condition_variable wake_;                    // a new job, or the end
  std::condition_variable idle_;                    // the helper has left a job
  const std::function<void(int)>* work_ = nullptr;  // the job the helper may join; null once it is done
  int bands_ = 0;
  uint64_t job_ = 0;
  bool helping_ = false;
  bool ending_ = false;
  std::atomic<int> next_{0};  // the next band nobody has taken
  std::thread thread_;
};

}  // namespace ornix
