/*
 * These tests drive TKVLJoystick over a scripted joystick and record every event it raises. On
 * each poll, Tick reads raw positions, scales them by the calibrated range into channels quantised
 * by Precision, and maps them through OrnAxis, AxisSign, the dead zone and AxisKeys into a control
 * vector. Tick's return value is the number of further ticks that may pass without a poll. Move
 * events are raised only when the vector's bytes change. Presence is rechecked every 51 polls, and
 * buttons turn into action events.
 */
#include "input/joystick_device.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/scripted_joystick.h"

namespace ornix {
namespace {

using testing::ScriptedJoystick;

// Keeps every event the device raises.
struct RecordedEvents final : JoystickEvents {
  void OnChannels(const ChannelValues& values) override { channels.push_back(values); }
  void OnMove(const TControlVector& vector) override { moves.push_back(vector); }
  void OnButtons(const ButtonStates& states) override { buttons.push_back(states); }
  void OnAction(const ActionStates&, int index) override { actions.push_back(index); }
  void OnPresence(bool present) override { presence.push_back(present); }

  std::vector<ChannelValues> channels;
  std::vector<TControlVector> moves;
  std::vector<ButtonStates> buttons;
  std::vector<int> actions;
  std::vector<bool> presence;
};

class JoystickDevice : public ::testing::Test {
 protected:
  // Precision 20 makes channels move in steps of 0.05, which the expected values below rely on.
  JoystickDevice() { device.settings.Precision = 20; }
  // Ticks the device says it may go without pass without a poll.
  void Ticks(int count) {
    int passed = 0;
    while (passed < count) passed += 1 + static_cast<int>(device.Tick());
  }
  float Channel(int k) {
    // If no channels event has been raised yet, the result is 0.
    device.Tick();
    return events.channels.empty() ? 0.0f : events.channels.back()[k];
  }

  ScriptedJoystick joystick;
  RecordedEvents events;
  TKVLJoystick device{joystick, events};
};

TEST_F(JoystickDevice, RawPositionsBecomeQuantisedChannels) {
  struct Case {
    uint32_t raw;
    float channel;
  };
  // 32767 is -0.0000153 exactly, which quantises to 0; 49151 is 0.50000763 -> 0.5.
  const Case cases[] = {{65535, 1.0f}, {0, -1.0f}, {32767, 0.0f}, {49151, 0.5f}, {36000, 0.1f}};
  // At full range, 36000 lies about 0.0987 from centre and quantises to the nearest step, 0.1.
  for (const Case& c : cases) {
    joystick.positions[0] = c.raw;
    EXPECT_EQ(Channel(0), c.channel) << c.raw;
  }
}

TEST_F(JoystickDevice, DeadZoneKeepsThresholdAndStoresPositiveZero) {
  device.settings.OrnAxis = {0, 1, 2, 3};
  // AxisSign -1 inverts gaz, so the 0.1 channel becomes -0.1.
  device.settings.AxisSign = {-1, 1, 1, 1};
  joystick.positions[0] = 36000;  // 0.1: just above 10 %, passes
  joystick.positions[1] = 34400;  // 0.05: inside the dead zone
  Ticks(1);
  ASSERT_EQ(events.moves.size(), 1u);
  EXPECT_EQ(events.moves[0].Gaz, -0.1f);
  EXPECT_EQ(events.moves[0].Yaw, 0.0f);

  // Back to rest: the inverted channel yields +0, the same bytes as the start vector.
  joystick.Center();
  Ticks(1);
  ASSERT_EQ(events.moves.size(), 2u);
  EXPECT_TRUE(SameBytes(events.moves[1], TControlVector{}));
  // Further ticks with the stick still raise no move, because the vector's bytes have not changed.
  Ticks(5);
  EXPECT_EQ(events.moves.size(), 2u) << "a still stick raises nothing";
}

TEST_F(JoystickDevice, AxisKeysStepTheirElementUpToFullDeflection) {
  // Each element has two key slots, the first stepping down and the second up.
  device.settings.AxisKeys[0] = 'A';  // gaz down
  device.settings.AxisKeys[1] = 'Q';  // gaz up
  // 45 presses of 1/40 would pass -1, so gaz stops at full deflection.
  for (int i = 0; i < 45; ++i) device.KeyDown('A');
  Ticks(1);
  EXPECT_EQ(device.LastVector().Gaz, -1.0f);
  for (int i = 0; i < 60; ++i) device.KeyDown('Q');
  Ticks(1);
  EXPECT_EQ(device.LastVector().Gaz, 0.5f);  // -40 + 60 = 20 steps of 40
}

TEST_F(JoystickDevice, KeyElementsFallBackAfterTheReleaseDelay) {
  // Slot 5 is pitch's up key.
  device.settings.AxisKeys[5] = 'D';
  device.KeyDown('D');
  Ticks(19);
  EXPECT_EQ(device.LastVector().Pitch, 1.0f / 40);
  Ticks(2);  // zeroed at the 20th tick, seen by the next poll
  EXPECT_EQ(device.LastVector().Pitch, 0.0f);

  // A negative release time turns the fallback off.
  device.settings.ReleaseTime = -1;
  device.KeyDown('D');
  Ticks(500);
  EXPECT_EQ(device.LastVector().Pitch, 1.0f / 40) << "never released";
}

TEST_F(JoystickDevice, CodeZeroIsNotABinding) {
  // Everything unbound holds 0: a key message with code 0 must move nothing and fire nothing.
  device.KeyDown(0);
  Ticks(1);
  EXPECT_TRUE(events.moves.empty());
  EXPECT_TRUE(events.actions.empty());
}

TEST_F(JoystickDevice, OnlyTheLowestChangedButtonBecomesAKeyMessagePerPoll) {
  // Raw button n is code -n, so bits 0 and 1 are buttons 1 and 2. Both states are reported, but
  // only button 1 becomes an action.
  device.settings.BtnKeys[kFlatTrim] = -2;
  device.settings.BtnKeys[kFlipLeft] = -1;
  joystick.buttons = 0b11;
  Ticks(1);
  ASSERT_EQ(events.buttons.size(), 1u);
  EXPECT_EQ(events.buttons[0][0], 1);
  EXPECT_EQ(events.buttons[0][1], 1);
  EXPECT_EQ(events.actions, std::vector<int>{kFlipLeft});
  Ticks(3);
  EXPECT_EQ(events.actions, std::vector<int>{kFlipLeft}) << "button 2 went down with button 1";
}

TEST_F(JoystickDevice, CalibrationTracksTheRangeAndCentreTakesThePosition) {
  device.StartCalibration();
  // While calibrating, each poll widens AxisMin and AxisMax to include the raw position.
  joystick.positions[2] = 10000;
  Ticks(1);
  joystick.positions[2] = 50000;
  Ticks(1);
  EXPECT_EQ(device.settings.AxisMin[2], 10000);
  EXPECT_EQ(device.settings.AxisMax[2], 50000);
  // Centring ends calibration. The position read at the next poll becomes the zero point.
  device.RequestCenter();
  EXPECT_FALSE(device.Calibrating());
  joystick.positions[2] = 30000;
  EXPECT_EQ(Channel(2), 0.0f);
  joystick.positions[2] = 50000;
  EXPECT_EQ(Channel(2), 1.0f);  // (50000 - 30000) * 2 / 40000
}

TEST_F(JoystickDevice, EqualRangeGivesZero) {
  device.StartCalibration();
  // A single reading makes min equal max. The channel then reads 0 instead of dividing by a zero
  // range.
  joystick.positions[0] = 60000;
  EXPECT_EQ(Channel(0), 0.0f);
}

TEST_F(JoystickDevice, PresenceIsToldEvery51PollsAndRedetectionKeepsCalibration) {
  device.settings.AxisMax[0] = 60000;
  Ticks(51);
  EXPECT_EQ(events.presence, std::vector<bool>{true});
  joystick.plugged = false;
  const int detections = joystick.detections;
  // A failed check triggers exactly one new detection attempt.
  Ticks(51);
  EXPECT_EQ(events.presence, (std::vector<bool>{true, false}));
  EXPECT_EQ(joystick.detections, detections + 1);
  joystick.plugged = true;
  Ticks(52);  // found by the check, read from the next poll on
  EXPECT_TRUE(device.Present());
  EXPECT_EQ(device.settings.AxisMax[0], 60000) << "the pilot's calibration survives a lost joystick";
}

TEST_F(JoystickDevice, UnpluggedWhileDeflectedReportsZerosOnce) {
  // Roll reads raw axis 0, so full deflection moves the vector once before the unplug.
  device.settings.OrnAxis[3] = 0;
  joystick.positions[0] = 65535;
  Ticks(1);
  joystick.plugged = false;
  // After the unplug, a single zero vector and a single zero channels event are raised, and
  // nothing more over the next ten ticks.
  Ticks(10);
  ASSERT_EQ(events.moves.size(), 2u);
  EXPECT_TRUE(SameBytes(events.moves[1], TControlVector{}));
  EXPECT_EQ(events.channels.size(), 2u);
}

TEST_F(JoystickDevice, ZeroPrecisionLeavesChannelsAtZeroInsteadOfNotANumber) {
  // With Precision 0, quantising would divide by zero, so the channel must stay 0.
  device.settings.Precision = 0;
  joystick.positions[0] = 65535;
  EXPECT_EQ(Channel(0), 0.0f);
}

}  // namespace
}  // namespace ornix
