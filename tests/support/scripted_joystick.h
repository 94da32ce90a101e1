#pragma once
// A joystick whose positions, buttons and presence a test sets by hand. Like a real one, once
// unplugged it answers again only after `Detect` found it plugged back in.

#include <array>

#include "input/keep_awake.h"
#include "input/raw_joystick.h"

namespace ornix::testing {

class ScriptedJoystick final : public RawJoystick {
 public:
  bool Detect() override {
    ++detections;
    open_ = plugged;
    return open_;
  }
  bool Read(JoyInfoEx& info) override {
    open_ = open_ && plugged;
    if (!open_) return false;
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

 private:
  bool open_ = false;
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
