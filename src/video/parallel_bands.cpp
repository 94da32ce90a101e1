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
  if (!thread_.joinable()) Start();
  {
    std::lock_guard lock(mutex_);
    work_ = &work;
    bands_ = bands;
    next_ = 0;
    ++job_;
  }
  wake_.notify_one();
  TakeBands(work, bands);
  // Every band is taken; a helper that wakes only now finds nothing to join.
  std::unique_lock lock(mutex_);
  work_ = nullptr;
  idle_.wait(lock, [this] { return !helping_; });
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
    if (!work_) continue;
    const std::function<void(int)>& work = *work_;
    const int bands = bands_;
    helping_ = true;
    lock.unlock();
    TakeBands(work, bands);
    lock.lock();
    helping_ = false;
    idle_.notify_one();
  }
}

}  // namespace ornix
