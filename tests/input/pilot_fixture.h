#pragma once
// Pilot input on a fake clock, a scripted joystick and a recording command sender.

#include <gtest/gtest.h>

#include <string>

#include "input/pilot_input.h"
#include "support/fake_clock.h"
#include "support/recording_sender.h"
#include "support/scripted_joystick.h"

namespace ornix::testing {

struct FakeFlightStatus final : FlightStatus {
  bool ControlEnabled() const override { return controlEnabled; }
  bool Flying() const override { return flying; }
  bool controlEnabled = true;
  bool flying = false;
};

class PilotFixture : public ::testing::Test {
 protected:
  PilotFixture() { input.Service(); }

  // Lets `ms` of time pass in steps of one millisecond, running every tick as it falls due.
  void Pass(uint32_t ms) {
    for (uint32_t i = 0; i < ms; ++i) {
      clock.Advance(1);
      input.Service();
    }
  }
  void Polls(int count) { Pass(count * TKVLJoystick::kPollMs); }
  void BindAxisToChannel(int axis, uint8_t channel) { input.device.settings.OrnAxis[axis] = channel; }

  FakeClock clock{1000};
  ScriptedJoystick joystick;
  RecordingSender sender{&clock};
  FakeFlightStatus status;
  CountingScreenSaver screenSaver;
  DebugLog log{clock, NumberFormat{}};
  PilotInput input{clock, joystick, sender, log, NumberFormat{}, status, screenSaver};
};

}  // namespace ornix::testing
