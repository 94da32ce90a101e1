/*
 * Asks the inhibitor once at the first activity, and releases it once Check finds more than
 * kQuietMs without activity.
 */
#include "input/keep_awake.h"

#include "base/clock.h"

namespace ornix {

void KeepAwake::UserActive(uint32_t now) {
  lastActive_ = now;
  if (inhibited_) return;
  inhibited_ = true;
  inhibitor_.Inhibit();
}

void KeepAwake::Check(uint32_t now) {
  if (!inhibited_ || TicksSince(now, lastActive_) <= kQuietMs) return;
  inhibited_ = false;
  inhibitor_.UnInhibit();
}

}  // namespace ornix
