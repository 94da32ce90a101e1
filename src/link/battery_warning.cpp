/*
 * Turns each battery reading into an alarm level, and holds Critical once it is reached.
 */
#include "link/battery_warning.h"

namespace ornix {

BatteryAlarm BatteryWarning::Update(uint32_t battery, uint32_t navState) {
  const BatteryAlarm before = alarm_;
  if (alarm_ != BatteryAlarm::Critical) {
    if (battery < kBatteryCriticalPercent)
      alarm_ = BatteryAlarm::Critical;
    else if (battery < threshold_ || (navState & kNavStateLowBattery) != 0)
      alarm_ = BatteryAlarm::Low;
    else
      alarm_ = BatteryAlarm::None;
  }
  // This relies on the enum order None < Low < Critical, so only a rise sets the flag.
  justRaised_ = alarm_ > before;
  return alarm_;
}

}  // namespace ornix
