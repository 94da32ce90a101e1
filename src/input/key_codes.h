#pragma once
// Keys are bound as Windows virtual-key codes, so joystick files move between machines; this is
// the one table from Qt's keys to those codes.

#include <Qt>
#include <cstdint>

namespace ornix {

// The virtual-key code of a Qt key (the keypad's keys by their own codes), or 0 for a key
// that has none of the bindable codes.
int32_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

// The other way, for shortcuts: the Qt key (with the keypad modifier for the keypad's keys) of a
// bindable code or of F9..F12, or 0.
int QtKeyOf(int32_t code);

}  // namespace ornix
