/*
 * Polls a condition against a steady-clock deadline and runs the one process-wide pump, set by
 * SetWaitPump, between polls.
 */
#include "support/wait_until.h"

#include <thread>
#include <utility>

namespace ornix::testing {
namespace {

std::function<void()>& Pump() {
  static std::function<void()> pump;
  return pump;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    // Checks once more at the deadline, so a condition met during the last sleep still counts.
    if (std::chrono::steady_clock::now() >= deadline) return done();
    if (Pump()) Pump()();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void SetWaitPump(std::function<void()> pump) { Pump() = std::move(pump); }

}  // namespace ornix::testing
