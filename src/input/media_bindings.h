#pragma once
// What the pilot binds the video commands to (record, snapshot, full screen), as the flight
// actions are bound: a key by its virtual-key code, or a joystick button. They live in a file of
// their own beside the joystick file, whose layout stays as it is:
//   Record=120
//   Snapshot=119
//   FullScreen=122
// A value is a key code (1..254), a joystick button as -1..-20, or 0 for none.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/binding_lists.h"
#include "input/joystick_device.h"
#include "input/joystick_settings.h"

namespace ornix {

enum class MediaCommand { Record, Snapshot, FullScreen };
inline constexpr int kMediaCommands = 3;
inline constexpr std::string_view kMediaBindingsFile = "mediakeys.ini";

struct MediaBindings {
  std::array<int32_t, kMediaCommands> binding{120, 119, 122};  // F9, F8, F11

  int32_t& operator[](MediaCommand c) { return binding[static_cast<size_t>(c)]; }
  int32_t operator[](MediaCommand c) const { return binding[static_cast<size_t>(c)]; }
  bool operator==(const MediaBindings&) const = default;
};

// The choices of a binding: "NONE", the joystick buttons and the keys of the joystick window's
// lists, then F9..F12, which those lists lack.
const std::vector<ListItem>& MediaBindingItems();
// The position of `binding` in MediaBindingItems(), or -1.
int MediaBindingItemFor(int32_t binding);

// What `code` flies when a flight binding uses it ("gaz up", "emergency"); empty when none does.
std::string FlightUseOf(int32_t code, const JoystickSettings& flight);

// A flight binding always flies, so the video commands only keep keys and buttons no flight
// binding uses: the others are taken from them. Returns what was taken, one line each, for the
// pilot ("F8 is no longer Snapshot: it flies flip forward.").
std::vector<std::string> TakeFlightKeys(MediaBindings& bindings, const JoystickSettings& flight);

// The name of a binding as the lists show it ("F8", "SPACE", "Joystick BTN3").
std::string BindingName(int32_t binding);

// Lines of a bindings file; unknown lines and values out of range leave the defaults.
MediaBindings ParseMediaBindings(std::string_view text);
std::string FormatMediaBindings(const MediaBindings& bindings);
// The file's bindings, or the defaults when there is none.
MediaBindings LoadMediaBindings(const std::string& path);
// Saved atomically; false with the reason.
bool SaveMediaBindings(const std::string& path, const MediaBindings& bindings, std::string* error);

// The commands whose joystick button went down since the last report (a held button acts once).
class MediaButtonWatch {
 public:
  std::vector<MediaCommand> Pressed(const ButtonStates& states, const MediaBindings& bindings);

 private:
  ButtonStates last_{};
};

}  // namespace ornix
