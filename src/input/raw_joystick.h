#pragma once
// The seam to the platform's game controller: the device reads the first joystick through it.

#include <array>
#include <cstdint>
#include <optional>

#include "input/gamepad_mapping.h"

namespace ornix {

inline constexpr int kJoyChannels = 6;
inline constexpr int kJoyButtons = 20;

// The joystick position record in the platform's classic layout; its thirteen fields appear in
// the debug log as they are.
struct JoyInfoEx {
  uint32_t dwSize = 52;
  uint32_t dwFlags = 255;                    // return everything
  std::array<uint32_t, kJoyChannels> pos{};  // X, Y, Z, R, U, V: 0..65535
  uint32_t dwButtons = 0;                    // bit b: button b + 1 pressed
  uint32_t dwButtonNumber = 0;               // count of buttons pressed
  uint32_t dwPOV = 0;  // hat: hundredths of a degree clockwise from forward, 65535 centred
  uint32_t dwReserved1 = 0;
  uint32_t dwReserved2 = 0;
};
inline constexpr uint32_t kPovCentred = 65535;

class RawJoystick {
 public:
  virtual ~RawJoystick() = default;
  // Looks for a joystick; true when one can be read.
  virtual bool Detect() = 0;
  // Fills the positions, buttons and hat of the first joystick; false when none answers. One that
  // went away answers again only once `Detect` found it.
  virtual bool Read(JoyInfoEx& info) = 0;
  // Where the joystick open now has its sticks and buttons, when the platform knows it as a game
  // controller.
  virtual std::optional<GamepadMapping> Gamepad() const { return std::nullopt; }
};

}  // namespace ornix
