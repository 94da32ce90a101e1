#pragma once
// The first game controller, read through SDL's joystick subsystem (no SDL window).

#include <optional>
#include <string>

#include "input/raw_joystick.h"

struct _SDL_Joystick;

namespace ornix {

// The pilot's own game controller mappings, in the settings folder, in SDL's database format.
inline constexpr const char* kGamepadMappingsFile = "gamecontrollerdb.txt";

class SdlJoystick final : public RawJoystick {
 public:
  SdlJoystick();
  ~SdlJoystick() override;
  SdlJoystick(const SdlJoystick&) = delete;
  SdlJoystick& operator=(const SdlJoystick&) = delete;

  // Opens the first joystick SDL knows, unless the one open is still attached.
  bool Detect() override;
  // Axes 0..5 from -32768..32767 to 0..65535 (a missing axis reads as centred), buttons 1..20
  // as bits, the first hat as the point of view in hundredths of a degree.
  bool Read(JoyInfoEx& info) override;
  // From SDL's controller database (its own, SDL_GAMECONTROLLERCONFIG's and the pilot's file), as
  // read when the joystick was opened or mappings were added: asking SDL takes milliseconds.
  std::optional<GamepadMapping> Gamepad() const override { return gamepad_; }

  // Adds the mappings of a file in SDL's database format; a missing file is none. Returns the
  // error when the file is there but cannot be read.
  std::optional<std::string> AddGamepadMappings(const std::string& path);

 private:
  void Close();
  uint32_t ReportedButtons(uint32_t held, uint32_t pressed);

  bool initialised_ = false;
  _SDL_Joystick* joystick_ = nullptr;
  uint32_t pendingPresses_ = 0;  // presses not yet read as down
  uint32_t reported_ = 0;        // the buttons as the last read gave them
  std::optional<GamepadMapping> gamepad_;
};

}  // namespace ornix
