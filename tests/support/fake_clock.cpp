#include "support/fake_clock.h"

namespace ornix::testing {

void FakeClock::Sleep(uint32_t ms) {
  sleeps.push_back(ms);
  now_ += ms;
}

}  // namespace ornix::testing
