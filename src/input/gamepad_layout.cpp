#include "input/gamepad_layout.h"

#include <utility>
#include <vector>

namespace ornix {
namespace {

using Kind = RawElement::Kind;

struct AxisRule {
  GamepadAxis stick;
  bool inverted;
};
// Gaz, yaw, pitch, roll. A stick pushed up reads negative on a controller's Y axes, while climbing
// and flying forward are positive.
constexpr std::array<AxisRule, kControlAxes> kAxisLayout{{{GamepadAxis::LeftY, true},
                                                          {GamepadAxis::LeftX, false},
                                                          {GamepadAxis::RightY, true},
                                                          {GamepadAxis::RightX, false}}};

struct ButtonRule {
  int action;
  GamepadButton button;
};
// Take-off and emergency under the thumb, the ground-only trim and the camera on the shoulders,
// where a resting finger does no harm.
constexpr std::array<ButtonRule, 8> kButtonLayout{{{kTakeOffLand, GamepadButton::South},
                                                   {kEmergency, GamepadButton::East},
                                                   {kFlatTrim, GamepadButton::LeftShoulder},
                                                   {kCameraSwitch, GamepadButton::RightShoulder},
                                                   {kFlipForward, GamepadButton::DpadUp},
                                                   {kFlipBackward, GamepadButton::DpadDown},
                                                   {kFlipLeft, GamepadButton::DpadLeft},
                                                   {kFlipRight, GamepadButton::DpadRight}}};

// The rows as the window labels them.
constexpr std::array<const char*, kControlAxes> kAxisNames{"Gaz", "Yaw", "Pitch", "Roll"};
constexpr std::array<const char*, kActionCount> kActionNames{
    "TAKEOFF/LAND", "EMERGENCY", "FLAT TRIM", "CAM H/V",   "NO HOVER",  "COMB YAW",
    "RECORD",       "FLIP FRW",  "FLIP BCK",  "FLIP LEFT", "FLIP RIGHT"};

// Why `element` cannot be read as the `wanted` kind of raw element, or nullptr when it can.
const char* Unreadable(const RawElement& element, Kind wanted) {
  const bool axis = wanted == Kind::Axis;
  if (element.kind == Kind::None) return "not on this gamepad";
  if (element.kind == Kind::Hat)
    return axis ? "on a hat, not an axis" : "on a hat, which is not read as buttons";
  if (element.kind != wanted) return axis ? "on a button, not an axis" : "on an axis, not a button";
  if (element.index < 0 || element.index >= (axis ? kJoyChannels : kJoyButtons))
    return axis ? "on an axis beyond CH6" : "on a button beyond 20";
  return nullptr;
}

// Row names gathered under what happened to them, in the order first met.
class Note {
 public:
  void Add(std::string heading, const char* row) {
    for (auto& [h, rows] : groups_)
      if (h == heading) {
        rows += std::string(", ") + row;
        return;
      }
    groups_.emplace_back(std::move(heading), row);
  }
  std::string Text(const std::string& padName) const {
    std::string text = "Filled from \"" + padName + "\": check the lists, then save.";
    for (const auto& [heading, rows] : groups_) text += "\n" + heading + ": " + rows;
    return text;
  }

 private:
  std::vector<std::pair<std::string, std::string>> groups_;
};

std::string LeftAlone(const char* reason) { return std::string("Left as they were (") + reason + ")"; }

}  // namespace

GamepadLayout FillGamepadLayout(const GamepadMapping& pad, const BindingChoice& current) {
  GamepadLayout layout{current, {}};
  BindingChoice& choice = layout.choice;
  Note note;
  for (int i = 0; i < kControlAxes; ++i) {
    const RawElement& stick = pad[kAxisLayout[i].stick];
    if (const char* reason = Unreadable(stick, Kind::Axis)) {
      note.Add(LeftAlone(reason), kAxisNames[i]);
      continue;
    }
    choice.axisSource[i] = stick.index;  // positions 0..5 are CH1..CH6
    choice.axisKeyEnabled[i] = AxisKeyListEnabled(stick.index, true);
    choice.inverted[i] = kAxisLayout[i].inverted;
  }

  std::array<bool, kActionCount> filled{};
  std::array<bool, kJoyButtons + 1> taken{};  // by list position: item n is joystick button n
  for (const ButtonRule& rule : kButtonLayout) {
    const RawElement& button = pad[rule.button];
    if (const char* reason = Unreadable(button, Kind::Button)) {
      note.Add(LeftAlone(reason), kActionNames[rule.action]);
      continue;
    }
    choice.button[rule.action] = button.index + 1;
    filled[rule.action] = taken[button.index + 1] = true;
  }
  for (int j = 0; j < kActionCount; ++j) {
    const int position = choice.button[j];
    if (!filled[j] && position >= 1 && position <= kJoyButtons && taken[position]) {
      choice.button[j] = 0;  // "NONE"
      note.Add("Unbound, as the layout took their button", kActionNames[j]);
    }
  }
  layout.note = note.Text(pad.name);
  return layout;
}

}  // namespace ornix
