#pragma once
// A virtual SDL joystick (6 axes, 20 buttons, 1 hat) that a test moves by hand; the program
// finds it as the first joystick.

#include <cstdint>

struct _SDL_Joystick;

namespace ornix::testing {

class VirtualJoystick {
 public:
  VirtualJoystick();
  ~VirtualJoystick();
  VirtualJoystick(const VirtualJoystick&) = delete;
  VirtualJoystick& operator=(const VirtualJoystick&) = delete;

  bool Attached() const { return handle_ != nullptr; }
  void SetAxis(int axis, int16_t value);     // -32768..32767
  void SetButton(int button, bool pressed);  // 1..20
  // Pressed and let go between two reads of the program.
  void Tap(int button);
  void SetHat(uint8_t position);
  void Unplug();
  void PlugIn();

 private:
  _SDL_Joystick* handle_ = nullptr;
};

}  // namespace ornix::testing
