#pragma once
// Two game controllers that SDL knows only by the mappings given here, laid out differently, and
// a joystick it does not know at all.

#include "support/virtual_joystick.h"

namespace ornix::testing {

// Face buttons first, the sticks on axes 0 to 3, the d-pad on buttons.
inline const VirtualPad kButtonPad{"pad with a button d-pad", 0x0101,
                                   "a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,back:b6,start:b7,"
                                   "dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,"
                                   "leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5"};
// The face buttons in another order, a trigger between the sticks, the d-pad on the hat.
inline const VirtualPad kHatPad{"pad with a hat", 0x0102,
                                "x:b0,a:b1,b:b2,y:b3,leftshoulder:b6,rightshoulder:b7,back:b8,start:b9,"
                                "dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,"
                                "leftx:a0,lefty:a1,lefttrigger:a2,rightx:a3,righty:a4,righttrigger:a5"};
inline const VirtualPad kPlainStick{"plain stick", 0x0103, ""};

}  // namespace ornix::testing
