#pragma once
// The joystick window's binding lists and how a choice in them becomes the device's mapping
// settings, and back.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "input/joystick_settings.h"

namespace ornix {

struct ListItem {
  std::string text;
  int32_t value = 0;      // key code, channel position or joystick button (-n)
  bool joystick = false;  // a channel or a joystick button: unavailable without a joystick
};

// "Joy CH1".."Joy CH6" (positions 0..5), then the keys.
const std::vector<ListItem>& AxisSourceItems();
// The keys alone.
const std::vector<ListItem>& AxisKeyItems();
// "NONE", "Joystick BTN1".."Joystick BTN20" (item n is button n), then the keys.
const std::vector<ListItem>& ButtonItems();

struct ReleaseItem {
  const char* text;
  int32_t ticks;  // 30 ms ticks; -1: never
};
inline constexpr std::array<ReleaseItem, 7> kReleaseItems{
    {{"0", 3}, {"0.2 s", 6}, {"0.3 s", 10}, {"0.5 s", 17}, {"1 s", 33}, {"2 s", 66}, {"never", -1}}};
// The position of the item for `ticks`, or -1.
int ReleaseItemFor(int32_t ticks);
// A release delay in seconds, for one the list lacks: "0.6 s", or "never".
std::string ReleaseDelayText(int32_t ticks);

inline constexpr int kNoSelection = -1;

// What the binding controls show: the selected position of each list (or kNoSelection).
struct BindingChoice {
  std::array<int, kControlAxes> axisSource{kNoSelection, kNoSelection, kNoSelection, kNoSelection};
  std::array<int, kControlAxes> axisKey{kNoSelection, kNoSelection, kNoSelection, kNoSelection};
  std::array<bool, kControlAxes> axisKeyEnabled{true, true, true, true};
  std::array<bool, kControlAxes> inverted{};
  std::array<int, kActionCount> button{};

  BindingChoice() { button.fill(kNoSelection); }
};

// The mapping settings the controls describe (sources, signs, keys and action bindings).
// Returns whether some element follows keys, which makes the release delay matter.
bool ChoiceToSettings(const BindingChoice& choice, JoystickSettings& settings);

// The controls for the settings. A key with no item, or no key at all, leaves its list without
// selection, so that reading the controls back gives the settings loaded.
BindingChoice SettingsToChoice(const JoystickSettings& settings);

// The key list of an element is usable when the element follows keys, when nothing is chosen
// yet, or when the chosen channel is unavailable.
bool AxisKeyListEnabled(int axisSource, bool joystickPresent);

}  // namespace ornix
