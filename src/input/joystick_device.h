#pragma once
// The one input device of the program: the first joystick, the axis keys and the action
// bindings, turned into channel values, the control vector and action events on every tick.

#include <array>
#include <cstdint>

#include "input/control_vector.h"
#include "input/flight_actions.h"
#include "input/joystick_settings.h"
#include "input/raw_joystick.h"

namespace ornix {

using ChannelValues = std::array<float, kJoyChannels>;
using ButtonStates = std::array<uint8_t, kJoyButtons>;

// What the device reports; each is raised only when its values changed byte-wise.
class JoystickEvents {
 public:
  virtual ~JoystickEvents() = default;
  virtual void OnChannels(const ChannelValues& values) = 0;
  virtual void OnMove(const TControlVector& vector) = 0;
  virtual void OnButtons(const ButtonStates& states) = 0;
  virtual void OnAction(const ActionStates& states, int index) = 0;
  // About every 1.5 s: whether the joystick answered on the last poll.
  virtual void OnPresence(bool present) = 0;
};

class TKVLJoystick {
 public:
  static constexpr uint32_t kPollMs = 30;
  static constexpr uint32_t kPollsPerPresence = 51;

  TKVLJoystick(RawJoystick& raw, JoystickEvents& events);

  // One timer tick: the poll, then the release delay of the axis keys. Returns how many of the
  // next ticks would find nothing new and may be left out: with no joystick, no key in effect and
  // every action reported, those before the next presence check, which then comes on time. A key
  // given meanwhile needs the ticks again: the caller brings them back.
  uint32_t Tick();
  // A key, pad button or joystick button (code -n for button n) went down or up.
  void KeyDown(int32_t code);
  void KeyUp(int32_t code);
  // Every momentary action let go, as if each key-up had arrived (the keyboard went elsewhere);
  // a press not yet polled still fires.
  void ReleaseActions();

  void StartCalibration();
  void FinishCalibration();
  void RequestCenter();

  JoystickSettings settings;
  int32_t KeySteps = 40;

  bool Present() const { return present_; }
  bool Calibrating() const { return calibrating_; }
  const JoyInfoEx& JoyInfo() const { return joyInfo_; }
  const TControlVector& LastVector() const { return lastVector_; }
  std::optional<GamepadMapping> Gamepad() const { return raw_.Gamepad(); }

 private:
  void Poll();
  void ReleaseAxisKeys();
  bool Quiet() const;
  void ReportButtonChange(const ButtonStates& buttons);
  void TrackCalibration();
  ChannelValues ChannelsFromPositions() const;
  TControlVector ControlVector(const ChannelValues& channels) const;
  void ReportActionChange();

  RawJoystick& raw_;
  JoystickEvents& events_;
  JoyInfoEx joyInfo_;
  bool present_ = false;
  bool found_ = false;  // by the presence check: it answers from the next poll on
  uint32_t pollCount_ = 0;
  bool calibrating_ = false;
  bool centerRequest_ = false;
  bool keyActive_ = true;
  int32_t releaseCounter_ = 0;
  std::array<int32_t, kControlAxes> keyCounter_{};
  ActionStates actions_{};
  ActionStates previousActions_{};
  // Momentary actions pressed since the last poll: a tap shorter than a poll still fires.
  ActionStates pressedSincePoll_{};
  ButtonStates buttons_{};
  ChannelValues channels_{};
  TControlVector lastVector_{};
};

}  // namespace ornix
