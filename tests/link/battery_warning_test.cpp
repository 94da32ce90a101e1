#include "link/battery_warning.h"

#include <gtest/gtest.h>

namespace ornix {
namespace {

TEST(BatteryWarning, FollowsTheThresholdAndTheDronesFlagAndLatchesBelowTenPercent) {
  struct Step {
    uint32_t battery;
    uint32_t navState;
    BatteryAlarm alarm;
    bool raised;
  };
  const Step steps[] = {
      {80, 0, BatteryAlarm::None, false},
      {20, 0, BatteryAlarm::None, false},  // the threshold itself is not below it
      {19, 0, BatteryAlarm::Low, true},
      {18, 0, BatteryAlarm::Low, false},  // noted once per crossing
      {25, 0, BatteryAlarm::None, false},
      {60, kNavStateLowBattery, BatteryAlarm::Low, true},  // the drone knows best
      {60, 0, BatteryAlarm::None, false},
      {9, 0, BatteryAlarm::Critical, true},
      {45, 0, BatteryAlarm::Critical, false},  // a recovering reading does not clear it
  };
  BatteryWarning warning;
  for (const Step& step : steps) {
    EXPECT_EQ(warning.Update(step.battery, step.navState), step.alarm) << step.battery;
    EXPECT_EQ(warning.JustRaised(), step.raised) << step.battery;
  }
}

TEST(BatteryWarning, TheThresholdIsConfigurableAndLowTurnsCriticalOnce) {
  BatteryWarning warning(35);
  EXPECT_EQ(warning.Update(34, 0), BatteryAlarm::Low);
  EXPECT_EQ(warning.Update(5, 0), BatteryAlarm::Critical);
  EXPECT_TRUE(warning.JustRaised());
}

}  // namespace
}  // namespace ornix
