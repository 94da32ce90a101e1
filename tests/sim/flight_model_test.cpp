/*
 * Exercises the flight model with a clock that the test moves in 50 ms steps. Reference words
 * drive take-off, landing and emergency, while progressive commands drive tilt, climb and yaw
 * against FlightLimits. Each step may feed the command watchdog before AdvanceTo moves the model
 * on. Checks read the phase, altitude, heading, state bits and the demo fields that telemetry
 * reports.
 */
#include "sim/flight_model.h"

#include <gtest/gtest.h>

#include <bit>

namespace ornix::sim {
namespace {

// Whole reference words sent to OnReference; the emergency test shows the model reacts to a change
// of word, not to a repeat.
constexpr uint32_t kLand = 0x11540000, kTakeOff = 0x11540200, kEmergency = 0x11540100;

ProgressiveCommand Move(int flag, float roll, float pitch, float gaz, float yaw) {
  return {flag, roll, pitch, gaz, yaw};
}

// A model driven by a clock that the test moves, with commands that keep the watchdog fed.
class FlightModelTest : public ::testing::Test {
 protected:
  // Steps 50 ms at a time until ms has passed, feeding the watchdog before each advance unless
  // told not to. limits is read on every step, so changing it between runs takes effect at once.
  void Run(uint64_t ms, bool feedWatchdog = true) {
    for (uint64_t end = now + ms; now < end;) {
      now += 50;
      if (feedWatchdog) model.OnCommand(now);
      model.AdvanceTo(now, limits);
    }
  }
  void Airborne() {
    model.OnReference(kTakeOff);
    // Three seconds of fed steps is enough to finish the take-off climb.
    Run(3000);
    ASSERT_EQ(model.phase(), FlightPhase::Flying);
  }

  uint64_t now = 0;
  FlightLimits limits;
  FlightModel model{0};
};

TEST_F(FlightModelTest, TakeOffClimbsToAboutAMetreThenLandingComesDown) {
  EXPECT_FALSE(model.StateBits() & kStateFlying);
  model.OnReference(kTakeOff);
  EXPECT_TRUE(model.StateBits() & kStateFlying);  // motors on
  EXPECT_EQ(model.Demo().controlState, ControlState::TakingOff);
  Run(3000);
  EXPECT_EQ(model.phase(), FlightPhase::Flying);
  // After 3 s the climb has levelled near 1000, in both the model's altitude and the demo field.
  EXPECT_NEAR(model.altitude(), 1000, 1);
  EXPECT_EQ(model.Demo().altitude, 1000);

  model.OnReference(kTakeOff);  // repeated: nothing new
  EXPECT_EQ(model.phase(), FlightPhase::Flying);
  model.OnReference(kLand);
  EXPECT_EQ(model.Demo().controlState, ControlState::Landing);
  // The drone is still descending after 1 s and has landed at 0 after 4 s in all.
  Run(1000);
  EXPECT_TRUE(model.flying());
  EXPECT_LT(model.altitude(), 1000);
  Run(3000);
  EXPECT_FALSE(model.StateBits() & kStateFlying);
  EXPECT_EQ(model.altitude(), 0);
  EXPECT_EQ(model.Demo().controlState, ControlState::Landed);
}

TEST_F(FlightModelTest, EmergencyCutsTheMotorsAndTheNextOneClearsIt) {
  Airborne();
  model.OnReference(kLand);  // what the emergency action sends first
  model.OnReference(kEmergency);
  EXPECT_TRUE(model.StateBits() & kStateEmergency);
  EXPECT_FALSE(model.StateBits() & kStateFlying);
  Run(1000);
  EXPECT_EQ(model.altitude(), 0);  // fell
  model.OnReference(kEmergency);   // still set: not a new press
  EXPECT_TRUE(model.emergency());
  model.OnReference(kTakeOff);
  EXPECT_FALSE(model.flying());  // no take-off in emergency
  // Land followed by emergency is a new press, which clears the emergency and lets take-off work
  // again.
  model.OnReference(kLand);
  model.OnReference(kEmergency);
  EXPECT_FALSE(model.StateBits() & kStateEmergency);
  model.OnReference(kTakeOff);
  EXPECT_TRUE(model.flying());
}

TEST_F(FlightModelTest, TiltMovesTheDroneFasterWithALargerAngleLimit) {
  Airborne();
  // Stick forward: the ground station sends the negated pitch.
  model.OnProgressive(Move(1, 0.0f, -0.5f, 0, 0));
  Run(4000);
  const DemoFields slow = model.Demo();
  // Demo pitch is in thousandths of a degree: half the angle limit in radians times 180000/pi,
  // negative for nose down.
  EXPECT_NEAR(slow.pitch, -0.5 * limits.eulerAngleMax * 180000 / 3.14159265, 50);  // nose down
  EXPECT_GT(slow.vx, 500);
  EXPECT_NEAR(slow.vy, 0, 1);

  limits.eulerAngleMax = 0.35;
  Run(4000);
  // Raising the limit between runs tilts further and gives at least 1.5 times the speed.
  EXPECT_GT(model.Demo().vx, slow.vx * 1.5);

  model.OnProgressive(Move(1, -1.0f, 0, 0, 0));  // roll left
  Run(4000);
  EXPECT_LT(model.Demo().vy, -500);
  EXPECT_NEAR(model.Demo().vx, 0, 30);

  model.OnProgressive(Move(0, -1.0f, 0.7f, 0, 0));  // flag 0: hold position whatever the sticks say
  Run(6000);
  EXPECT_NEAR(model.Demo().vy, 0, 20);
  EXPECT_NEAR(model.Demo().roll, 0, 10);
  EXPECT_EQ(model.Demo().controlState, ControlState::Hovering);
}

TEST_F(FlightModelTest, ClimbIsLimitedBySpeedAndCeiling) {
  Airborne();
  model.OnProgressive(Move(0, 0, 0, 1.0f, 0));  // gaz applies without the progressive flag
  Run(1000);
  // Full gaz climbs at vzMax per second, so 1 s adds about vzMax.
  EXPECT_NEAR(model.altitude(), 1000 + limits.vzMax, 40);
  EXPECT_NEAR(model.Demo().vz, limits.vzMax, 1);
  Run(10000);
  EXPECT_NEAR(model.altitude(), limits.altitudeMax, 1);
  EXPECT_EQ(model.Demo().vz, 0);

  limits.altitudeMax = 2000;  // a lower ceiling brings it down
  Run(3000);
  EXPECT_NEAR(model.altitude(), 2000, 1);

  model.OnProgressive(Move(0, 0, 0, -1.0f, 0));
  Run(10000);
  // Descent stops at altitudeMin without landing.
  EXPECT_NEAR(model.altitude(), limits.altitudeMin, 1);
  EXPECT_TRUE(model.flying());
}

TEST_F(FlightModelTest, YawTurnsAtTheConfiguredRate) {
  Airborne();
  model.OnProgressive(Move(0, 0, 0, 0, 0.5f));
  Run(1000);
  // Half stick for 1 s turns by half of yawRate radians, compared here in degrees.
  EXPECT_NEAR(model.headingDegrees(), 0.5 * limits.yawRate * 180 / 3.14159265, 1);
  model.OnProgressive(Move(0, 0, 0, 0, -1.0f));
  Run(2000);  // through north and round to the west
  EXPECT_GT(model.headingDegrees(), 180);
  EXPECT_LT(model.Demo().yaw, 0);  // demo yaw is signed, -180..180 degrees
}

TEST_F(FlightModelTest, SilenceOfTwoSecondsMakesItHoverAndSetsTheWatchdogBit) {
  Airborne();
  model.OnProgressive(Move(1, 0.5f, 0, 0.5f, 0));
  Run(2000, /*feedWatchdog=*/false);
  EXPECT_FALSE(model.StateBits() & kStateComWatchdog);  // exactly 2 s is not yet silence
  Run(100, false);
  EXPECT_TRUE(model.StateBits() & kStateComWatchdog);
  // While silent the model hovers: altitude holds and sideways speed decays despite the last roll
  // command.
  const double altitude = model.altitude();
  Run(5000, false);
  EXPECT_NEAR(model.altitude(), altitude, 1);
  EXPECT_NEAR(model.Demo().vy, 0, 20);
  EXPECT_TRUE(model.flying());
  model.OnCommand(now);
  EXPECT_FALSE(model.StateBits() & kStateComWatchdog);
}

TEST_F(FlightModelTest, BatteryDrainsOnlyWhileFlying) {
  Run(10000);
  // Ten seconds on the ground cost no battery.
  EXPECT_EQ(model.Demo().battery, 100u);
  Airborne();
  Run(60000);
  EXPECT_LT(model.Demo().battery, 95u);
  EXPECT_GT(model.Demo().battery, 50u);
}

TEST_F(FlightModelTest, EmptyBatteryLandsAndForbidsTakeOff) {
  Airborne();
  // Ten minutes of flight empty the battery, which lands the drone, sets the low-battery bit and
  // then refuses take-off.
  Run(600000);
  EXPECT_EQ(model.Demo().battery, 0u);
  EXPECT_FALSE(model.flying());
  EXPECT_TRUE(model.StateBits() & kStateBatteryLow);
  model.OnReference(kLand);
  model.OnReference(kTakeOff);
  EXPECT_FALSE(model.flying());
}

}  // namespace
}  // namespace ornix::sim
