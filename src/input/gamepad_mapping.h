#pragma once
// Where a game controller's sticks and buttons lie among its joystick's raw axes, buttons and
// hats, as the platform's controller database describes the device.

#include <array>
#include <string>

namespace ornix {

enum class GamepadAxis { LeftX, LeftY, RightX, RightY };
inline constexpr int kGamepadAxes = 4;

enum class GamepadButton {
  South,  // A on most pads
  East,
  West,
  North,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
};
inline constexpr int kGamepadButtons = 10;

// One raw element of the joystick: axis, button or hat number, counted from 0.
struct RawElement {
  enum class Kind { None, Axis, Button, Hat };
  Kind kind = Kind::None;
  int index = 0;

  bool operator==(const RawElement&) const = default;
};

struct GamepadMapping {
  std::string name;
  std::array<RawElement, kGamepadAxes> axes{};
  std::array<RawElement, kGamepadButtons> buttons{};

  RawElement& operator[](GamepadAxis axis) { return axes[static_cast<int>(axis)]; }
  RawElement& operator[](GamepadButton button) { return buttons[static_cast<int>(button)]; }
  const RawElement& operator[](GamepadAxis axis) const { return axes[static_cast<int>(axis)]; }
  const RawElement& operator[](GamepadButton button) const { return buttons[static_cast<int>(button)]; }

  bool operator==(const GamepadMapping&) const = default;
};

}  // namespace ornix
