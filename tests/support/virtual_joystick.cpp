#include "support/virtual_joystick.h"

#include <SDL2/SDL.h>

namespace ornix::testing {

VirtualJoystick::VirtualJoystick() : VirtualJoystick(VirtualPad{"test stick", 0, {}}, true) {}

VirtualJoystick::VirtualJoystick(VirtualPad pad) : VirtualJoystick(std::move(pad), false) {}

VirtualJoystick::VirtualJoystick(VirtualPad pad, bool sdlLayout)
    : pad_(std::move(pad)), sdlLayout_(sdlLayout) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The controller subsystem keeps the mappings added here for as long as the joystick lives.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) PlugIn();
}

VirtualJoystick::~VirtualJoystick() {
  Unplug();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void VirtualJoystick::PlugIn() {
  if (handle_) return;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  // SDL maps a virtual game controller by itself; any other type only through a mapping.
  desc.type = sdlLayout_ ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
  desc.naxes = 6;
  desc.nbuttons = 20;
  desc.nhats = 1;
  desc.vendor_id = sdlLayout_ ? 0 : 0x4f52;
  desc.product_id = pad_.product;
  desc.name = pad_.name.c_str();
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) return;
  handle_ = SDL_JoystickOpen(index);
  if (handle_ && !pad_.mapping.empty())
    SDL_GameControllerAddMapping((Guid() + "," + pad_.name + "," + pad_.mapping).c_str());
}

std::string VirtualJoystick::Guid() const {
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(handle_), guid, sizeof guid);
  return guid;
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
