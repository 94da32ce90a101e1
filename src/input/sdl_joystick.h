#pragma once
// The first game controller, read through SDL's joystick subsystem (no SDL window).

#include "input/raw_joystick.h"

struct _SDL_Joystick;

namespace ornix {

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

 private:
  void Close();
  uint32_t ReportedButtons(uint32_t held, uint32_t pressed);

  bool initialised_ = false;
  _SDL_Joystick* joystick_ = nullptr;
  uint32_t pendingPresses_ = 0;  // presses not yet read as down
  uint32_t reported_ = 0;        // the buttons as the last read gave them
};

}  // namespace ornix
