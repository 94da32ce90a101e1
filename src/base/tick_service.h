#pragma once
// The one way a core service waits: it runs from ticks of the injected clock and says when it
// next needs one, so nothing sleeps on the window thread; one timer adapter (`ServiceTimer`)
// wakes it in the program, tests step a `FakeClock` to the times it asks for.

#include <cstdint>
#include <functional>
#include <optional>

namespace ornix {

class TickService {
 public:
  virtual ~TickService() = default;

  // Does everything that is due by the clock's now. Returns the milliseconds until the next tick
  // is needed, or nothing while the service has nothing to do until it is given more.
  virtual std::optional<uint32_t> Service() = 0;

  // Set by whoever wakes the service: called when new work needs a tick sooner than `Service`
  // last said. A call from inside `Service` changes nothing: its answer comes after.
  std::function<void()> scheduleChanged;

 protected:
  void NotifyScheduleChanged() {
    if (scheduleChanged) scheduleChanged();
  }
};

}  // namespace ornix
