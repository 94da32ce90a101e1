#pragma once
// A joystick whose positions, buttons and presence a test sets by hand.

#include <array>

#include "input/keep_awake.h"
#include "input/raw_joystick.h"

namespace ornix::testing {

class ScriptedJoystick final : public RawJoystick {
 public:
  bool Detect() override {
    ++detections;
    return plugged;
  }
  bool Read(JoyInfoEx& info) override {
    if (!plugged) return false;
    info.pos = positions;
    info.dwButtons = buttons;
    info.dwPOV = pov;
    return true;
  }
  void Center() { positions.fill(32767); }

  bool plugged = true;
  std::array<uint32_t, kJoyChannels> positions{32767, 32767, 32767, 32767, 32767, 32767};
  uint32_t buttons = 0;
  uint32_t pov = kPovCentred;
  int detections = 0;
};

// Counts the desktop calls of the keep-awake rule.
class CountingScreenSaver final : public ScreenSaverInhibitor {
 public:
  void Inhibit() override { ++inhibits; }
  void UnInhibit() override { ++unInhibits; }
  int inhibits = 0;
  int unInhibits = 0;
};

}  // namespace ornix::testing
