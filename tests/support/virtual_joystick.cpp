#include "support/virtual_joystick.h"

#include <SDL2/SDL.h>

namespace ornix::testing {

VirtualJoystick::VirtualJoystick() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) PlugIn();
}

VirtualJoystick::~VirtualJoystick() {
  Unplug();
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void VirtualJoystick::PlugIn() {
  if (handle_) return;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = 6;
  desc.nbuttons = 20;
  desc.nhats = 1;
  desc.name = "test stick";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index >= 0) handle_ = SDL_JoystickOpen(index);
}

void VirtualJoystick::Unplug() {
  if (!handle_) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(handle_);
  SDL_JoystickClose(handle_);
  handle_ = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  SDL_JoystickUpdate();
}

void VirtualJoystick::SetAxis(int axis, int16_t value) { SDL_JoystickSetVirtualAxis(handle_, axis, value); }

void VirtualJoystick::SetButton(int button, bool pressed) {
  SDL_JoystickSetVirtualButton(handle_, button - 1, pressed ? 1 : 0);
}

void VirtualJoystick::Tap(int button) {
  SetButton(button, true);
  SDL_JoystickUpdate();  // SDL takes both edges from the device before the program reads it
  SetButton(button, false);
}

void VirtualJoystick::SetHat(uint8_t position) { SDL_JoystickSetVirtualHat(handle_, 0, position); }

}  // namespace ornix::testing
