#include "input/sdl_joystick.h"

#include <SDL2/SDL.h>

#include <bit>

namespace ornix {
namespace {

uint32_t PointOfView(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP:
      return 0;
    case SDL_HAT_RIGHTUP:
      return 4500;
    case SDL_HAT_RIGHT:
      return 9000;
    case SDL_HAT_RIGHTDOWN:
      return 13500;
    case SDL_HAT_DOWN:
      return 18000;
    case SDL_HAT_LEFTDOWN:
      return 22500;
    case SDL_HAT_LEFT:
      return 27000;
    case SDL_HAT_LEFTUP:
      return 31500;
    default:
      return kPovCentred;
  }
}

}  // namespace

SdlJoystick::SdlJoystick() {
  // SDL would otherwise take Ctrl+C from the program; the stick must work while another window
  // (the video, a terminal) has the focus.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  initialised_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

SdlJoystick::~SdlJoystick() {
  Close();
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void SdlJoystick::Close() {
  if (joystick_) SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
}

bool SdlJoystick::Detect() {
  if (!initialised_) return false;
  SDL_JoystickUpdate();
  if (joystick_ && SDL_JoystickGetAttached(joystick_)) return true;
  Close();
  if (SDL_NumJoysticks() > 0) joystick_ = SDL_JoystickOpen(0);
  return joystick_ != nullptr;
}

bool SdlJoystick::Read(JoyInfoEx& info) {
  if (!joystick_) return false;
  SDL_JoystickUpdate();
  if (!SDL_JoystickGetAttached(joystick_)) {
    Close();
    return false;
  }
  const int axes = SDL_JoystickNumAxes(joystick_);
  for (int k = 0; k < kJoyChannels; ++k) {
    const int value = k < axes ? SDL_JoystickGetAxis(joystick_, k) : 0;
    info.pos[k] = static_cast<uint32_t>(value + 32768);
  }
  const int buttons = SDL_JoystickNumButtons(joystick_);
  info.dwButtons = 0;
  for (int b = 0; b < kJoyButtons && b < buttons; ++b)
    if (SDL_JoystickGetButton(joystick_, b)) info.dwButtons |= 1u << b;
  info.dwButtonNumber = static_cast<uint32_t>(std::popcount(info.dwButtons));
  info.dwPOV =
      SDL_JoystickNumHats(joystick_) > 0 ? PointOfView(SDL_JoystickGetHat(joystick_, 0)) : kPovCentred;
  return true;
}

}  // namespace ornix
