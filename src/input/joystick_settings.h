#pragma once
// What the pilot sets up for the joystick and the keys; what the joystick file stores.

#include <array>
#include <cstdint>

#include "input/control_vector.h"
#include "input/flight_actions.h"
#include "input/raw_joystick.h"

namespace ornix {

inline constexpr uint8_t kKeysSource = 6;  // an `OrnAxis` of 6 or more: the element follows keys

struct JoystickSettings {
  int32_t Precision = 40;    // channel steps per 1.0
  int32_t ReleaseTime = 20;  // 30 ms ticks from the last axis key to zero; negative: never
  std::array<uint8_t, kControlAxes> OrnAxis{6, 6, 6, 6};  // 0..5: channel CH1..CH6, 6: keys
  std::array<int8_t, kControlAxes> AxisSign{1, 1, 1, 1};
  // Two key codes per element, the negative direction first; 0: none.
  std::array<uint8_t, 2 * kControlAxes> AxisKeys{};
  // Binding per action: key code, -n for joystick button n, 0: none.
  std::array<int32_t, kActionCount> BtnKeys{};
  std::array<double, kJoyChannels> AxisMax{65535, 65535, 65535, 65535, 65535, 65535};
  std::array<double, kJoyChannels> AxisMin{};
  std::array<double, kJoyChannels> AxisZero{32767.5, 32767.5, 32767.5, 32767.5, 32767.5, 32767.5};
  int32_t ZeroTolerance = 10;  // dead zone of channel-driven elements, percent
  int32_t CombinedYaw = 0;     // combined-yaw mix, percent

  bool operator==(const JoystickSettings&) const = default;
};

}  // namespace ornix
