#pragma once
// A timer of a core service, run from the injectable clock: the owner asks which timers are due
// and when the next one is, so tests step time by hand and the program sleeps between ticks.

#include <cstdint>

namespace ornix {

class PeriodicTimer {
 public:
  explicit PeriodicTimer(uint32_t intervalMs) : interval_(intervalMs) {}

  // Starting a running timer keeps its phase, as enabling an enabled window timer does.
  void Start(uint32_t now) {
    if (running_) return;
    running_ = true;
    due_ = now + interval_;
  }
  void Stop() { running_ = false; }
  // A new interval takes effect from `now`, as on a running window timer whose interval is set;
  // a stopped timer only keeps it for its next start.
  void SetInterval(uint32_t now, uint32_t intervalMs) {
    interval_ = intervalMs;
    if (running_) due_ = now + interval_;
  }
  bool Running() const { return running_; }

  bool Due(uint32_t now) const { return running_ && static_cast<int32_t>(now - due_) >= 0; }
  // Milliseconds from `now` to the next tick; 0 when it is due.
  uint32_t MsUntilDue(uint32_t now) const { return Due(now) ? 0 : due_ - now; }
  // After a tick: the next one keeps the period, but ticks missed while the program was busy are
  // dropped rather than run in a burst.
  void Fired(uint32_t now) {
    due_ += interval_;
    if (Due(now)) due_ = now + interval_;
  }
  uint32_t DueTick() const { return due_; }
  // Leaves out the next `count` ticks; the period keeps its phase.
  void Skip(uint32_t count) { due_ += count * interval_; }
  // Brings back the first left-out tick still ahead of `now`; true when the next tick moved.
  bool Resume(uint32_t now) {
    if (!running_ || Due(now) || due_ - now <= interval_) return false;
    due_ -= (due_ - now - 1) / interval_ * interval_;
    return true;
  }

 private:
  uint32_t interval_;
  uint32_t due_ = 0;
  bool running_ = false;
};

}  // namespace ornix
