/*
 * Lets a test thread run, when it chooses, the handlers that other threads hand over and wait on.
 * SendAndWait queues a pointer to an item on its own stack and blocks until that item is marked
 * finished. RunPending marks it finished after running the handler, and DropAll marks it finished
 * without running it. Once DropAll has set closed_, later sends return at once.
 */
#include "support/manual_dispatcher.h"

namespace ornix::testing {

ManualDispatcher::~ManualDispatcher() { DropAll(); }

void ManualDispatcher::SendAndWait(std::function<void()> handler) {
  Item item{std::move(handler)};
  std::unique_lock lock(mutex_);
  if (closed_) return;
  queue_.push_back(&item);
  changed_.notify_all();
  changed_.wait(lock, [&] { return item.finished; });
}

int ManualDispatcher::RunPending() {
  int ran = 0;
  for (;;) {
    Item* item = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return ran;
      item = queue_.front();
      queue_.pop_front();
    }
    // Runs outside the lock, so other senders can queue while a handler works.
    item->handler();
    ++ran;
    std::lock_guard lock(mutex_);
    item->finished = true;
    changed_.notify_all();
  }
}

bool ManualDispatcher::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (RunPending() > 0) continue;
    std::unique_lock lock(mutex_);
    if (std::chrono::steady_clock::now() >= deadline) return done();
    changed_.wait_for(lock, std::chrono::milliseconds(5), [&] { return !queue_.empty(); });
  }
  return true;
}

void ManualDispatcher::DropAll() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  for (Item* item : queue_) item->finished = true;
  queue_.clear();
  changed_.notify_all();
}

}  // namespace ornix::testing
