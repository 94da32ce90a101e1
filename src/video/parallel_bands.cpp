#include "video/parallel_bands.h"

#include <pthread.h>

namespace ornix {

ParallelBands::~ParallelBands() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void ParallelBands::Run(int bands, const std::function<void(int)>& work) {
  if (bands <= 1) {
    if (bands == 1) work(0);
    return;
  }
  // A stand-in that gives up just after this only leaves the caller to do every band alone.
  const bool standIn = standInWaiting_.load();
  if (!standIn && !thread_.joinable()) Start();
  {
    std::lock_guard lock(mutex_);
    work_ = &work;
    bands_ = bands;
    next_ = 0;
    ++job_;
  }
  if (!standIn) wake_.notify_one();
  TakeBands(work, bands);
  // Every band is taken; a helper that wakes only now finds nothing to join.
  std::unique_lock lock(mutex_);
  work_ = nullptr;
  idle_.wait(lock, [this] { return helping_ == 0; });
}

void ParallelBands::JoinRunAfter(uint64_t runs, std::chrono::nanoseconds patience) {
  standInWaiting_ = true;
  const auto giveUp = std::chrono::steady_clock::now() + patience;
  while (job_.load() == runs) {
    if (std::chrono::steady_clock::now() >= giveUp) {
      standInWaiting_ = false;
      return;
    }
    __builtin_ia32_pause();  // spares the other hardware thread of the core while waiting
  }
  std::unique_lock lock(mutex_);
  standInWaiting_ = false;
  Share(lock);
}

// Under the lock, which it leaves held: the bands still untaken of the current job, if any.
void ParallelBands::Share(std::unique_lock<std::mutex>& lock) {
  if (!work_) return;
  const std::function<void(int)>& work = *work_;
  const int bands = bands_;
  ++helping_;
  lock.unlock();
  TakeBands(work, bands);
  lock.lock();
  --helping_;
  idle_.notify_one();
}

void ParallelBands::Start() {
  thread_ = std::thread([this] { Help(); });
  pthread_setname_np(thread_.native_handle(), threadName_);
}

void ParallelBands::TakeBands(const std::function<void(int)>& work, int bands) {
  for (int band = next_++; band < bands; band = next_++) work(band);
}

void ParallelBands::Help() {
  std::unique_lock lock(mutex_);
  uint64_t seen = 0;
  for (;;) {
    wake_.wait(lock, [&] { return ending_ || job_ != seen; });
    if (ending_) return;
    seen = job_;
    Share(lock);
  }
}

}  // namespace ornix
