#pragma once
// The joystick file ("joydefault.par" and any file of its format): eleven "key=value" lines.

#include <optional>
#include <string>
#include <string_view>

#include "base/number_format.h"
#include "input/joystick_settings.h"

namespace ornix {

inline constexpr const char* kDefaultJoystickFile = "joydefault.par";

// The eleven lines, each ended by "\r\n"; real numbers in a fixed 23-character scientific form
// with "." whatever the locale.
std::string JoystickFileText(const JoystickSettings& settings);

// Sets the fields named by the lines of `text`; lines that name none are ignored. On a value that
// is not a number, or a list that is too short, stops there and returns the conversion error:
// fields read before it keep their new values.
std::optional<std::string> ReadJoystickText(std::string_view text, JoystickSettings& settings,
                                            const NumberFormat& format);

// Reads the file at `path` as above; a file that cannot be read is an error too.
std::optional<std::string> LoadJoystickFile(const std::string& path, JoystickSettings& settings,
                                            const NumberFormat& format);

// Saves atomically: the old file stays whole when the save fails. Returns the error, if any.
std::optional<std::string> SaveJoystickFile(const std::string& path, const JoystickSettings& settings);

// The bindings a new pilot starts with: the keyboard and the pad fly the drone (W/S climb and
// descend, A/D turn, the arrow keys pitch and roll, L takes off or lands, Space is the emergency
// cut-off, T trim, C camera, H no hover, Y combined yaw, R record, the keypad's 8, 2, 4 and 6
// flip), all of them keys the Joystick window offers. Without any binding nothing but the mouse on
// the action buttons would fly.
JoystickSettings KeyboardFlyingSettings();

// Writes KeyboardFlyingSettings to `path` when no file is there yet; an existing file, the pilot's
// own, is never touched. Returns the error, if any.
std::optional<std::string> InstallDefaultJoystickFile(const std::string& path);

}  // namespace ornix
