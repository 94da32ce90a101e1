#pragma once
// The usual drone layout of a game controller, as choices in the joystick window's lists: the left
// stick gives gaz and yaw, the right stick pitch and roll; the lower face buttons take off or land
// and stop the motors, the shoulders trim and switch the camera; the d-pad flips.

#include <string>

#include "input/binding_lists.h"
#include "input/gamepad_mapping.h"

namespace ornix {

struct GamepadLayout {
  BindingChoice choice;
  std::string note;  // for the pilot: where it came from, and what it left alone
};

// The lists' `current` choice with the layout of `pad` filled in. Whatever the joystick cannot
// read of the pad (a part it lacks, a d-pad on a hat, an axis beyond CH6 or a button beyond 20)
// keeps its choice; any other action bound to a joystick button the layout takes loses its
// binding, so that one button never fires two actions.
GamepadLayout FillGamepadLayout(const GamepadMapping& pad, const BindingChoice& current);

}  // namespace ornix
