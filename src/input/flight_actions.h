#pragma once
// The eleven flight actions: their kinds, commands and indicator colours.

#include <array>
#include <cstdint>
#include <optional>

#include "base/command_sender.h"

namespace ornix {

inline constexpr int kActionCount = 11;

enum FlightAction : int {
  kTakeOffLand = 0,
  kEmergency = 1,
  kFlatTrim = 2,
  kCameraSwitch = 3,
  kNoHover = 4,
  kCombinedYaw = 5,
  kRecord = 6,
  kFlipForward = 7,
  kFlipBackward = 8,
  kFlipLeft = 9,
  kFlipRight = 10,
};

// The actions' names in the Joystick window, in action order.
inline constexpr std::array<const char*, kActionCount> kActionCaptions{
    "launch/land", "emergency",    "flat trim",     "cam hor./vert.", "no hover",  "phi+yaw",
    "record",      "flip forward", "flip backward", "flip left",      "flip right"};

// Momentary actions act on a press; toggles flip a mode on every press.
bool IsToggleAction(int action);

using ActionStates = std::array<uint8_t, kActionCount>;

// Key-down and key-up of the action bound to `code` (the lowest such action), per its kind.
// A key-down returns the momentary action it pressed, when it was up before.
std::optional<int> PressActionKey(ActionStates& states, const std::array<int32_t, kActionCount>& bindings,
                                  int32_t code);
void ReleaseActionKey(ActionStates& states, const std::array<int32_t, kActionCount>& bindings, int32_t code);

// The action to fire after a poll: the lowest toggle whose state changed or momentary action
// pressed since the last poll (`pressed`, even when already released again). A second action in
// the same poll does not fire; a release fires nothing and hides nothing.
std::optional<int> FiredAction(const ActionStates& current, const ActionStates& previous,
                               const ActionStates& pressed);

// What the drone and the program know when an action fires.
struct ActionContext {
  bool controlEnabled = false;
  bool flying = false;
};

// The mode flags the toggle actions switch.
struct FlightModes {
  bool NoHover = false;
  bool CombYaw = false;
};

// Sends the action's commands and switches its mode. Momentary actions send nothing while
// control is off; the camera and record toggles always send, their "off" value then.
void RunAction(int action, bool state, const ActionContext& context, FlightModes& modes,
               CommandSender& sender);

// Windows colour (0x00BBGGRR) of an action's pad button; empty for the toolkit's button face.
std::optional<uint32_t> ActionLampColor(int action, bool lit);

}  // namespace ornix
