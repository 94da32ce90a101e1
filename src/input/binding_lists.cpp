/*
 * Builds the three item lists that the joystick window's binding controls show. It converts list
 * positions in a BindingChoice to stored JoystickSettings and back, and it formats release delays.
 * Each list is built once on first use, and the two conversions must index the same list for each
 * control. Channel items come first in the axis source list and joystick buttons first in the
 * button list, so a small position stands for the channel or button itself, and key items follow.
 */
#include "input/binding_lists.h"

#include "input/joystick_device.h"

namespace ornix {
namespace {

enum class ArrowNames { Axis, Button };

// Every list has the same 72 key items, and only the arrow captions differ between the axis and
// button variants. The values are the Windows virtual-key codes: digits 48..57, letters 65..90,
// keypad digits 96..105 and F1..F8 112..119.
std::vector<ListItem> KeyItems(ArrowNames arrows) {
  const bool axis = arrows == ArrowNames::Axis;
  std::vector<ListItem> items = {{"SHIFT", 16},
                                 {"CTRL", 17},
                                 {"SPACE", 32},
                                 {"PG UP", 33},
                                 {"PG DWN", 34},
                                 {"END", 35},
                                 {"HOME", 36},
                                 {axis ? "AR LFT" : "LFT ARR", 37},
                                 {axis ? "AR UP" : "UP ARR", 38},
                                 {axis ? "AR RGT" : "RGT ARR", 39},
                                 {axis ? "AR DWN" : "DWN ARR", 40},
                                 {"INS", 45},
                                 {"DEL", 46}};
  for (int digit = 0; digit <= 9; ++digit) items.push_back({std::to_string(digit), '0' + digit});
  for (char letter = 'A'; letter <= 'Z'; ++letter) items.push_back({std::string(1, letter), letter});
  for (int digit = 0; digit <= 9; ++digit) items.push_back({"NUM " + std::to_string(digit), 96 + digit});
  items.insert(items.end(), {{"NUM *", 106}, {"NUM +", 107}, {"NUM -", 109}, {"NUM .", 110}, {"NUM /", 111}});
  for (int f = 1; f <= 8; ++f) items.push_back({"F" + std::to_string(f), 111 + f});
  return items;
}

std::vector<ListItem> Concat(std::vector<ListItem> head, const std::vector<ListItem>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The position of the first item at or after `from` whose value is `value`, or kNoSelection.
int FindValue(const std::vector<ListItem>& items, int32_t value, size_t from) {
  for (size_t i = from; i < items.size(); ++i)
    if (items[i].value == value) return static_cast<int>(i);
  return kNoSelection;
}

}  // namespace

const std::vector<ListItem>& AxisSourceItems() {
  // Channel k has value k, so position and value coincide for these items, which lets
  // SettingsToChoice use OrnAxis directly as the position.
  static const std::vector<ListItem> items = [] {
    std::vector<ListItem> channels;
    for (int k = 0; k < kJoyChannels; ++k) channels.push_back({"Joy CH" + std::to_string(k + 1), k, true});
    return Concat(channels, KeyItems(ArrowNames::Axis));
  }();
  return items;
}

const std::vector<ListItem>& AxisKeyItems() {
  static const std::vector<ListItem> items = KeyItems(ArrowNames::Axis);
  return items;
}

const std::vector<ListItem>& ButtonItems() {
  static const std::vector<ListItem> items = [] {
    std::vector<ListItem> head = {{"NONE", 255}};
    // NONE (value 255) sits at position 0, and button n at position n with value -n.
    // ChoiceToSettings stores the value, so a stored -3 means joystick button 3.
    for (int n = 1; n <= kJoyButtons; ++n) head.push_back({"Joystick BTN" + std::to_string(n), -n, true});
    return Concat(head, KeyItems(ArrowNames::Button));
  }();
  return items;
}

std::string ReleaseDelayText(int32_t ticks) {
  // Any negative count reads "never", as -1 does in the list.
  if (ticks < 0) return "never";
  // Rounds to the nearest tenth of a second, halves up. With 30 ms polls, 20 ticks give (600 + 50)
  // / 100 = 6 tenths, shown as "0.6 s".
  const int tenths = (ticks * static_cast<int>(TKVLJoystick::kPollMs) + 50) / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

int ReleaseItemFor(int32_t ticks) {
  // Only an exact match counts: -1 finds "never", while 20 ticks, between two items, finds
  // nothing.
  for (size_t i = 0; i < kReleaseItems.size(); ++i)
    if (kReleaseItems[i].ticks == ticks) return static_cast<int>(i);
  return kNoSelection;
}

bool ChoiceToSettings(const BindingChoice& choice, JoystickSettings& settings) {
  // Every array is reset first, so an axis with no source follows keys with no keys set, and an
  // unbound action keeps 0.
  settings.OrnAxis.fill(kKeysSource);
  settings.AxisSign.fill(1);
  settings.AxisKeys.fill(0);
  settings.BtnKeys.fill(0);
  bool keyDriven = false;
  for (int i = 0; i < kControlAxes; ++i) {
    const int source = choice.axisSource[i];
    // Positions from kJoyChannels on are key items, whose code goes into slot 2i. kNoSelection
    // leaves the axis on keys with slot 2i empty.
    if (source >= 0 && source < kJoyChannels)
      settings.OrnAxis[i] = static_cast<uint8_t>(source);
    else if (source >= kJoyChannels)
      settings.AxisKeys[2 * i] = static_cast<uint8_t>(AxisSourceItems()[source].value);
    // The second key (slot 2i+1) is stored only while its list is enabled and has a selection.
    if (choice.axisKeyEnabled[i] && choice.axisKey[i] != kNoSelection)
      settings.AxisKeys[2 * i + 1] = static_cast<uint8_t>(AxisKeyItems()[choice.axisKey[i]].value);
    settings.AxisSign[i] = choice.inverted[i] ? -1 : 1;
    // This is true when any axis stays on the keys source, even one with no key.
    keyDriven = keyDriven || settings.OrnAxis[i] == kKeysSource;
  }
  for (int j = 0; j < kActionCount; ++j)
    if (choice.button[j] > 0) settings.BtnKeys[j] = ButtonItems()[choice.button[j]].value;
  return keyDriven;
}

BindingChoice SettingsToChoice(const JoystickSettings& settings) {
  BindingChoice choice;
  for (int i = 0; i < kControlAxes; ++i) {
    const uint8_t negativeKey = settings.AxisKeys[2 * i];
    const uint8_t positiveKey = settings.AxisKeys[2 * i + 1];
    // A channel number is its own list position. Any other OrnAxis below kKeysSource, or the keys
    // source with slot 2i empty, leaves no selection.
    if (settings.OrnAxis[i] < kJoyChannels)
      choice.axisSource[i] = settings.OrnAxis[i];
    else if (settings.OrnAxis[i] >= kKeysSource && negativeKey != 0)
      choice.axisSource[i] = FindValue(AxisSourceItems(), negativeKey, kJoyChannels);
    if (positiveKey != 0) choice.axisKey[i] = FindValue(AxisKeyItems(), positiveKey, 0);
    // This is computed as if a joystick were present.
    choice.axisKeyEnabled[i] = AxisKeyListEnabled(choice.axisSource[i], true);
    // Any sign other than 1, not only -1, reads as inverted.
    choice.inverted[i] = settings.AxisSign[i] != 1;
  }
  for (int j = 0; j < kActionCount; ++j) {
    const int32_t binding = settings.BtnKeys[j];
    if (binding > 0)
      choice.button[j] = FindValue(ButtonItems(), binding, kJoyButtons + 1);
    else if (-binding <= kJoyButtons)
      choice.button[j] = -binding;
  }
  return choice;
}

bool AxisKeyListEnabled(int axisSource, bool joystickPresent) {
  // Without a joystick, the key list is enabled even for a channel source.
  return axisSource == kNoSelection || axisSource >= kJoyChannels || !joystickPresent;
}

}  // namespace ornix
