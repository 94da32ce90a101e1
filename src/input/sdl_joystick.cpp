#include "input/sdl_joystick.h"

#include <SDL2/SDL.h>

#include <bit>
#include <filesystem>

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

// Buttons of `joystick` that went down since the events were last taken, as bits. The events are
// all taken: nothing else reads SDL's queue, which would otherwise fill up.
uint32_t ButtonsPressedSinceLastRead(SDL_Joystick* joystick) {
  const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
  uint32_t pressed = 0;
  SDL_Event events[32];
  int count;
  while ((count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_JOYBUTTONDOWN, SDL_JOYBUTTONDOWN)) > 0)
    for (int i = 0; i < count; ++i)
      if (events[i].jbutton.which == id && events[i].jbutton.button < kJoyButtons)
        pressed |= 1u << events[i].jbutton.button;
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  return pressed;
}

RawElement Element(const SDL_GameControllerButtonBind& bind) {
  switch (bind.bindType) {
    case SDL_CONTROLLER_BINDTYPE_AXIS:
      return {RawElement::Kind::Axis, bind.value.axis};
    case SDL_CONTROLLER_BINDTYPE_BUTTON:
      return {RawElement::Kind::Button, bind.value.button};
    case SDL_CONTROLLER_BINDTYPE_HAT:
      return {RawElement::Kind::Hat, bind.value.hat.hat};
    default:
      return {};
  }
}

// In the order of GamepadAxis and GamepadButton.
constexpr SDL_GameControllerAxis kSdlAxes[kGamepadAxes] = {
    SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY};
constexpr SDL_GameControllerButton kSdlButtons[kGamepadButtons] = {SDL_CONTROLLER_BUTTON_A,
                                                                   SDL_CONTROLLER_BUTTON_B,
                                                                   SDL_CONTROLLER_BUTTON_X,
                                                                   SDL_CONTROLLER_BUTTON_Y,
                                                                   SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                                   SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                                                   SDL_CONTROLLER_BUTTON_DPAD_UP,
                                                                   SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                                                   SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                                                                   SDL_CONTROLLER_BUTTON_DPAD_RIGHT};

// The device index of an open joystick, which SDL's controller queries take; -1 when it is gone.
int DeviceIndex(SDL_Joystick* joystick) {
  const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
  return -1;
}

// What SDL's controller database says of the joystick at `index`.
std::optional<GamepadMapping> ReadGamepad(int index) {
  if (index < 0 || !SDL_IsGameController(index)) return std::nullopt;
  SDL_GameController* controller = SDL_GameControllerOpen(index);  // shares the open joystick
  if (!controller) return std::nullopt;
  GamepadMapping pad;
  if (const char* name = SDL_GameControllerName(controller)) pad.name = name;
  for (int k = 0; k < kGamepadAxes; ++k)
    pad.axes[k] = Element(SDL_GameControllerGetBindForAxis(controller, kSdlAxes[k]));
  for (int b = 0; b < kGamepadButtons; ++b)
    pad.buttons[b] = Element(SDL_GameControllerGetBindForButton(controller, kSdlButtons[b]));
  SDL_GameControllerClose(controller);
  return pad;
}

}  // namespace

SdlJoystick::SdlJoystick() {
  // SDL would otherwise take Ctrl+C from the program; the stick must work while another window
  // (the video, a terminal) has the focus.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // The controller subsystem starts the joystick one and loads SDL's controller database, with the
  // mappings of SDL_GAMECONTROLLERCONFIG.
  initialised_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlJoystick::~SdlJoystick() {
  Close();
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlJoystick::Close() {
  if (joystick_) SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  pendingPresses_ = 0;
  reported_ = 0;
  gamepad_.reset();
}

// Every press reaches the program as a down read, and every release as an up read before the
// next press: a button tapped between two reads reads down once, then up; one let go and pressed
// again between two reads reads up, then down.
uint32_t SdlJoystick::ReportedButtons(uint32_t held, uint32_t pressed) {
  pendingPresses_ |= pressed;
  const uint32_t releaseFirst = pendingPresses_ & reported_;
  const uint32_t pressNow = pendingPresses_ & ~reported_;
  pendingPresses_ &= ~pressNow;
  reported_ = (held | pressNow) & ~releaseFirst;
  return reported_;
}

bool SdlJoystick::Detect() {
  if (!initialised_) return false;
  SDL_JoystickUpdate();
  if (joystick_ && SDL_JoystickGetAttached(joystick_)) return true;
  Close();
  if (SDL_NumJoysticks() > 0) joystick_ = SDL_JoystickOpen(0);
  if (joystick_) gamepad_ = ReadGamepad(0);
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
  uint32_t held = 0;
  for (int b = 0; b < kJoyButtons && b < buttons; ++b)
    if (SDL_JoystickGetButton(joystick_, b)) held |= 1u << b;
  info.dwButtons = ReportedButtons(held, ButtonsPressedSinceLastRead(joystick_));
  info.dwButtonNumber = static_cast<uint32_t>(std::popcount(info.dwButtons));
  info.dwPOV =
      SDL_JoystickNumHats(joystick_) > 0 ? PointOfView(SDL_JoystickGetHat(joystick_, 0)) : kPovCentred;
  return true;
}

std::optional<std::string> SdlJoystick::AddGamepadMappings(const std::string& path) {
  if (!initialised_ || !std::filesystem::exists(path)) return std::nullopt;
  if (SDL_GameControllerAddMappingsFromFile(path.c_str()) < 0)
    return "cannot read " + path + ": " + SDL_GetError();
  if (joystick_) gamepad_ = ReadGamepad(DeviceIndex(joystick_));
  return std::nullopt;
}

}  // namespace ornix
