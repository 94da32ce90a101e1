/*
 * Maps Qt keys to the virtual-key codes that bindings store, and back. Digits and letters are
 * mapped by arithmetic. Keypad keys go through their own table when the keypad modifier is set,
 * and the rest go through one shared table read in both directions.
 */
#include "input/key_codes.h"

namespace ornix {
namespace {

struct KeyCode {
  int qtKey;
  int32_t code;
};

constexpr KeyCode kKeys[] = {
    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Space, 32}, {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},     {Qt::Key_Home, 36},  {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},       {Qt::Key_Right, 39},   {Qt::Key_Down, 40},  {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},   {Qt::Key_F1, 112},     {Qt::Key_F2, 113},   {Qt::Key_F3, 114},
    {Qt::Key_F4, 115},      {Qt::Key_F5, 116},     {Qt::Key_F6, 117},   {Qt::Key_F7, 118},
    {Qt::Key_F8, 119},
};

// The keypad's own keys; with Num Lock off they arrive as the navigation keys above.
constexpr KeyCode kKeypadKeys[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
    {Qt::Key_Period, 110},   {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111},
};

}  // namespace

int32_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  // Keypad digits map to 96..105 and the others to '0'..'9'; for example, Key_8 with the keypad
  // modifier gives 104.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return (keypad ? 96 : '0') + (qtKey - Qt::Key_0);
  // Letters map to the uppercase codes whatever the state of Shift.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (keypad)
    for (const KeyCode& key : kKeypadKeys)
      if (key.qtKey == qtKey) return key.code;
  for (const KeyCode& key : kKeys)
    if (key.qtKey == qtKey) return key.code;
  return 0;
}

int QtKeyOf(int32_t code) {
  if (code >= '0' && code <= '9') return Qt::Key_0 + (code - '0');
  if (code >= 'A' && code <= 'Z') return Qt::Key_A + (code - 'A');
  // The keypad modifier is combined into the returned key value, so keypad and main-row digits
  // give different shortcuts.
  if (code >= 96 && code <= 105) return Qt::KeypadModifier | (Qt::Key_0 + (code - 96));
  if (code >= 120 && code <= 123) return Qt::Key_F9 + (code - 120);
  // Key_Period and Key_Comma both give 110; going back from 110, the first entry, Key_Period, is
  // found.
  for (const KeyCode& key : kKeypadKeys)
    if (key.code == code) return Qt::KeypadModifier | key.qtKey;
  for (const KeyCode& key : kKeys)
    if (key.code == code) return key.qtKey;
  return 0;
}

}  // namespace ornix
