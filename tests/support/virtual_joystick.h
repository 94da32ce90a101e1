#pragma once
// A virtual SDL joystick (6 axes, 20 buttons, 1 hat) that a test moves by hand; the program
// finds it as the first joystick.

#include <cstdint>
#include <string>

struct _SDL_Joystick;

namespace ornix::testing {

// A joystick SDL does not know by itself. `mapping`, the fields of an SDL controller mapping after
// the GUID and the name ("a:b0,leftx:a0,..."), makes it a game controller; empty leaves it plain.
struct VirtualPad {
  std::string name;
  uint16_t product = 0;
  std::string mapping;
};

class VirtualJoystick {
 public:
  // A game controller in SDL's own layout.
  VirtualJoystick();
  explicit VirtualJoystick(VirtualPad pad);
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
  // The GUID SDL knows the joystick by, as a mapping line begins with it.
  std::string Guid() const;

 private:
  VirtualJoystick(VirtualPad pad, bool sdlLayout);

  const VirtualPad pad_;
  const bool sdlLayout_;
  _SDL_Joystick* handle_ = nullptr;
};

}  // namespace ornix::testing
