#pragma once
// Pilot input as a whole: the joystick device, the on-screen pad with its key hook, the move and
// action handlers that send the drone its commands, the action lamps and keeping the screen
// awake. Driven by the clock: `Service` runs the 30 ms poll and the pad's 20 ms repeat when due.
// With no joystick and nothing held the poll sleeps until the joystick's presence check, and the
// next key wakes it on its usual 30 ms beat.

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "base/clock.h"
#include "base/command_sender.h"
#include "base/debug_log.h"
#include "base/number_format.h"
#include "base/periodic_timer.h"
#include "base/tick_service.h"
#include "input/control_vector.h"
#include "input/flight_actions.h"
#include "input/joystick_device.h"
#include "input/keep_awake.h"

namespace ornix {

inline constexpr int kPadDirections = 8;  // BJ0..BJ7: negative then positive direction per element
using ActionLamps = std::array<bool, kActionCount>;

// What the rest of the program tells pilot input: the control switch and the drone's state.
class FlightStatus {
 public:
  virtual ~FlightStatus() = default;
  virtual bool ControlEnabled() const = 0;
  virtual bool Flying() const = 0;
};

// A window that shows part of pilot input; each shows what it has controls for.
class PilotInputDisplay {
 public:
  virtual ~PilotInputDisplay() = default;
  virtual void ShowChannels(const ChannelValues&) {}
  virtual void ShowButtons(const ButtonStates&) {}
  // Bar position -20..20 of a control element.
  virtual void ShowControlBar(int /*axis*/, int /*position*/) {}
  virtual void ShowDirectionLamp(int /*direction*/, bool /*active*/) {}
  virtual void ShowActionLamps(const ActionLamps&) {}
  virtual void ShowCombinedYaw(bool /*on*/) {}
  virtual void ShowJoystickPresence(bool /*present*/) {}
};

class PilotInput final : public TickService, private JoystickEvents {
 public:
  static constexpr uint32_t kPadRepeatMs = 20;
  static constexpr uint32_t kLampMs = 100;

  PilotInput(const Clock& clock, RawJoystick& raw, CommandSender& sender, DebugLog& log,
             const NumberFormat& format, const FlightStatus& status, ScreenSaverInhibitor& screenSaver);

  void AddDisplay(PilotInputDisplay& display) { displays_.push_back(&display); }

  // Runs every tick that is due by now; returns the milliseconds until the next one. A pad button
  // that goes down schedules a tick earlier than it last said.
  std::optional<uint32_t> Service() override;
  uint32_t MsUntilNextTick() const;

  // The pad: direction button k (0..7) and action button j (0..10), pressed and released.
  void DirectionDown(int k);
  void DirectionUp(int k);
  void ActionDown(int j);
  void ActionUp(int j);
  // The keyboard and mouse went to another window: every held pad button and key is let go, as
  // if its release had arrived, so a held direction returns to zero through the release delay.
  // The joystick's own axes stay where the hand left them.
  void ReleaseHeld();

  // The key hook: the pad buttons a key code presses (the lowest bound of each kind).
  struct PadButtons {
    std::optional<int> direction;
    std::optional<int> action;
  };
  PadButtons PadButtonsForKey(int32_t code) const;

  // An action lamp switched by hand only recolours the pad.
  void SetActionLamp(int j, bool lit);

  TKVLJoystick device;
  FlightModes modes;

 private:
  void OnChannels(const ChannelValues& values) override;
  void OnMove(const TControlVector& vector) override;
  void OnButtons(const ButtonStates& states) override;
  void OnAction(const ActionStates& states, int index) override;
  void OnPresence(bool present) override;

  void PollTick(uint32_t now);
  void KeyDown(int32_t code);
  void KeyUp(int32_t code);
  void WakePoll();
  void RepeatTick();
  void ClearLampsTick();
  void ShowLamps();
  void ShowDirectionLamp(int k, bool active);
  std::string JoyInfoText() const;
  template <typename Show>
  void ForEachDisplay(Show show) {
    for (PilotInputDisplay* display : displays_) show(*display);
  }

  const Clock& clock_;
  CommandSender& sender_;
  DebugLog& log_;
  NumberFormat format_;
  const FlightStatus& status_;
  KeepAwake keepAwake_;
  std::vector<PilotInputDisplay*> displays_;

  PeriodicTimer pollTimer_{TKVLJoystick::kPollMs};
  PeriodicTimer repeatTimer_{kPadRepeatMs};
  PeriodicTimer lampTimer_{kLampMs};
  bool held_ = false;
  int heldIndex_ = 0;
  ActionLamps lamps_{};
};

}  // namespace ornix
