/*
 * Steps a TickService on a FakeClock, advancing the clock by each wait the service asks for until
 * the requested span has passed.
 */
#include "support/fake_clock.h"

#include <algorithm>

namespace ornix::testing {

void RunService(TickService& service, FakeClock& clock, uint32_t ms) {
  const uint32_t end = clock.TickCount() + ms;
  for (;;) {
    const auto next = service.Service();
    // Unsigned subtraction keeps left correct even if the tick count wraps.
    const uint32_t left = end - clock.TickCount();
    if (!next || *next > left) {
      clock.Advance(left);
      return;
    }
    if (left == 0) return;
    clock.Advance(std::max<uint32_t>(*next, 1));  // a service never waits for nothing
  }
}

}  // namespace ornix::testing
