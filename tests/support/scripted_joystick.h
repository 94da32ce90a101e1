#pragma once
// A joystick whose positions, buttons and presence a test sets by hand.

#include <array>

#include "input/keep_awake.h"
#include "input/raw_joystick.h"

namespace ornix::testing {

class ScriptedJoystick final : public RawJoystick {
 public:
  bool Detect() override {
    ++Detections;
    return Plugged;
  }
  bool Read(JoyInfoEx& info) override {
    if (!Plugged) return false;
    info.pos = Positions;
    info.dwButtons = Buttons;
    info.dwPOV = Pov;
    return true;
  }
  void Center() { Positions.fill(32767); }

  bool Plugged = true;
  std::array<uint32_t, kJoyChannels> Positions{32767, 32767, 32767, 32767, 32767, 32767};
  uint32_t Buttons = 0;
  uint32_t Pov = kPovCentred;
  int Detections = 0;
};

// Counts the desktop calls of the keep-awake rule.
class CountingScreenSaver final : public ScreenSaverInhibitor {
 public:
  void Inhibit() override { ++Inhibits; }
  void UnInhibit() override { ++UnInhibits; }
  int Inhibits = 0;
  int UnInhibits = 0;
};

}  // namespace ornix::testing
