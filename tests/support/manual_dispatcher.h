#pragma once
// A window thread that a test pumps by hand: background threads block in SendAndWait until the
// test calls RunPending (or RunUntil) on its own thread.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "base/window_dispatcher.h"

namespace ornix::testing {

class ManualDispatcher final : public WindowDispatcher {
 public:
  ~ManualDispatcher() override;
  void SendAndWait(std::function<void()> handler) override;

  // Runs every hand-over queued so far; returns how many ran.
  int RunPending();
  // Pumps hand-overs until `done` is true or the timeout passes; returns `done()`.
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Releases every waiting sender without running its handler, as a closing window does.
  void DropAll();

 private:
  struct Item {
    std::function<void()> handler;
    bool finished = false;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item*> queue_;
  bool closed_ = false;
};

}  // namespace ornix::testing
