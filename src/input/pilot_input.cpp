/*
 * Connects the joystick device to the displays and the drone. Service runs whichever of three
 * periodic timers are due, in due order, and returns the wait until the next one. The poll timer
 * drives device.Tick and the screen-saver check, the repeat timer steps a held pad direction, and
 * the lamp timer clears momentary lamps. Pad buttons reach the device as key codes through the
 * Down/Up methods, which wake the poll. The device reports back through the JoystickEvents
 * overrides, which update displays, log, keep the screen awake and send commands.
 */
#include "input/pilot_input.h"

#include <algorithm>

namespace ornix {

PilotInput::PilotInput(const Clock& clock, RawJoystick& raw, CommandSender& sender, DebugLog& log,
                       const NumberFormat& format, const FlightStatus& status,
                       ScreenSaverInhibitor& screenSaver)
    : device(raw, *this),
      clock_(clock),
      sender_(sender),
      log_(log),
      format_(format),
      status_(status),
      keepAwake_(screenSaver) {
  device.settings.Precision = 20;
  device.settings.ReleaseTime = 20;
  device.settings.ZeroTolerance = 10;
  // Only the poll timer runs from the start; the repeat and lamp timers start on demand.
  pollTimer_.Start(clock_.TickCount());
}

std::optional<uint32_t> PilotInput::Service() {
  const uint32_t now = clock_.TickCount();
  PeriodicTimer* timers[] = {&pollTimer_, &repeatTimer_, &lampTimer_};
  for (;;) {
    // Due ticks run in the order they fell due.
    PeriodicTimer* next = nullptr;
    for (PeriodicTimer* timer : timers)
      if (timer->Due(now) && (!next || static_cast<int32_t>(timer->DueTick() - next->DueTick()) < 0))
        next = timer;
    if (!next) break;
    next->Fired(now);
    if (next == &pollTimer_) PollTick(now);
    if (next == &repeatTimer_) RepeatTick();
    if (next == &lampTimer_) ClearLampsTick();
  }
  return MsUntilNextTick();
}

uint32_t PilotInput::MsUntilNextTick() const {
  const uint32_t now = clock_.TickCount();
  uint32_t wait = pollTimer_.MsUntilDue(now);
  // The poll timer always counts; the other two count only while running.
  for (const PeriodicTimer* timer : {&repeatTimer_, &lampTimer_})
    if (timer->Running()) wait = std::min(wait, timer->MsUntilDue(now));
  return wait;
}

void PilotInput::PollTick(uint32_t now) {
  // Skipping the ticks the device calls idle lets the poll sleep until a key wakes it or the
  // presence check falls due.
  pollTimer_.Skip(device.Tick());
  keepAwake_.Check(now);
}

// Every key reaches the device through here, so a sleeping poll is woken for it.
void PilotInput::KeyDown(int32_t code) {
  device.KeyDown(code);
  WakePoll();
}

void PilotInput::KeyUp(int32_t code) {
  device.KeyUp(code);
  WakePoll();
}

void PilotInput::WakePoll() {
  // The owner is told only when Resume reports a change, so it can shorten its wait.
  if (pollTimer_.Resume(clock_.TickCount())) NotifyScheduleChanged();
}

void PilotInput::DirectionDown(int k) {
  if (held_) return;  // one direction at a time
  ShowDirectionLamp(k, true);
  heldIndex_ = k;
  repeatTimer_.Start(clock_.TickCount());
  held_ = true;
  NotifyScheduleChanged();
}

// The element steps once per repeat tick while its button is held, so the pace is the same
// from the mouse and the keyboard.
void PilotInput::RepeatTick() {
  if (!held_) {
    repeatTimer_.Stop();
    return;
  }
  // Each repeat tick sends the held direction's key to the device as a new press.
  KeyDown(device.settings.AxisKeys[heldIndex_]);
}

void PilotInput::DirectionUp(int k) {
  // The timer stops first, so no repeat tick can press the key again after its release.
  repeatTimer_.Stop();
  held_ = false;
  KeyUp(device.settings.AxisKeys[k]);
  ShowDirectionLamp(k, false);
}

void PilotInput::ActionDown(int j) { KeyDown(device.settings.BtnKeys[j]); }

void PilotInput::ActionUp(int j) { KeyUp(device.settings.BtnKeys[j]); }

void PilotInput::ReleaseHeld() {
  if (held_) DirectionUp(heldIndex_);
  device.ReleaseActions();
  WakePoll();
}

PilotInput::PadButtons PilotInput::PadButtonsForKey(int32_t code) const {
  PadButtons buttons;
  if (code == 0) return buttons;  // 0 is "not bound"
  const JoystickSettings& s = device.settings;
  // Only the first direction and the first action bound to a code are taken; one code can yield
  // both.
  for (int k = 0; k < kPadDirections && !buttons.direction; ++k)
    if (s.AxisKeys[k] == code) buttons.direction = k;
  for (int j = 0; j < kActionCount && !buttons.action; ++j)
    if (s.BtnKeys[j] == code) buttons.action = j;
  return buttons;
}

void PilotInput::SetActionLamp(int j, bool lit) {
  lamps_[j] = lit;
  ShowLamps();
}

void PilotInput::ShowLamps() {
  ForEachDisplay([&](PilotInputDisplay& d) { d.ShowActionLamps(lamps_); });
}

void PilotInput::ShowDirectionLamp(int k, bool active) {
  ForEachDisplay([&](PilotInputDisplay& d) { d.ShowDirectionLamp(k, active); });
}

// A momentary action lights its lamp for one lamp period.
void PilotInput::ClearLampsTick() {
  for (int j = 0; j < kActionCount; ++j)
    if (!IsToggleAction(j)) lamps_[j] = false;
  lampTimer_.Stop();
  ShowLamps();
}

std::string PilotInput::JoyInfoText() const {
  const JoyInfoEx& info = device.JoyInfo();
  std::string text = "JoyInfo=";
  const auto field = [&](uint32_t value) { text += std::to_string(value) + " "; };
  field(info.dwSize);
  field(info.dwFlags);
  for (uint32_t position : info.pos) field(position);
  field(info.dwButtons);
  field(info.dwButtonNumber);
  field(info.dwPOV);
  field(info.dwReserved1);
  field(info.dwReserved2);
  return text;
}

void PilotInput::OnChannels(const ChannelValues& values) {
  ForEachDisplay([&](PilotInputDisplay& d) { d.ShowChannels(values); });
  keepAwake_.UserActive(clock_.TickCount());
}

void PilotInput::OnButtons(const ButtonStates& states) {
  ForEachDisplay([&](PilotInputDisplay& d) { d.ShowButtons(states); });
  keepAwake_.UserActive(clock_.TickCount());
}

void PilotInput::OnPresence(bool present) {
  ForEachDisplay([&](PilotInputDisplay& d) { d.ShowJoystickPresence(present); });
}

void PilotInput::OnMove(const TControlVector& received) {
  keepAwake_.UserActive(clock_.TickCount());
  TControlVector vector = received;
  // The mix uses the CombinedYaw percent from the settings.
  if (modes.CombYaw) vector.Yaw = MixCombinedYaw(vector, device.settings.CombinedYaw);
  // The gaz bar is left alone in combined-yaw mode.
  for (int i = modes.CombYaw ? 1 : 0; i < kControlAxes; ++i)
    ForEachDisplay([&](PilotInputDisplay& d) { d.ShowControlBar(i, BarPosition(vector[i])); });
  // Key-driven elements are lit by the pad itself.
  for (int i = 0; i < kControlAxes; ++i) {
    if (device.settings.OrnAxis[i] >= kKeysSource) continue;
    // Lamp 2i is the element's negative direction and lamp 2i+1 its positive one, in AxisKeys
    // order.
    ShowDirectionLamp(2 * i, vector[i] < 0);
    ShowDirectionLamp(2 * i + 1, vector[i] > 0);
  }
  std::string line = "JoyMOVE: " + JoyInfoText() + "Pos=";
  for (int i = 0; i < kControlAxes; ++i)
    line += FormatFloatLocal(received[i], FloatFormat::Fixed, 15, 3, format_) + " ";
  log_(kLogJoystick, line);
  // Displays and the log are updated even while control is disabled; only the command is held
  // back.
  if (!status_.ControlEnabled()) return;
  sender_.SendCmd(ProgressiveCommand(vector, modes.NoHover));
}

void PilotInput::OnAction(const ActionStates& states, int index) {
  keepAwake_.UserActive(clock_.TickCount());
  std::string line = "JoyBTN:  " + JoyInfoText() + "OrnBtnValues=";
  for (uint8_t state : states) line += state ? "1 " : "0 ";
  log_(kLogJoystick, line + "OrnBtn=" + std::to_string(index));

  RunAction(index, states[index] != 0, {status_.ControlEnabled(), status_.Flying()}, modes, sender_);
  if (!IsToggleAction(index)) {
    // Momentary actions start the lamp timer, whose tick clears their lamps.
    lampTimer_.Start(clock_.TickCount());
    NotifyScheduleChanged();
  }
  if (index == kCombinedYaw) ForEachDisplay([&](PilotInputDisplay& d) { d.ShowCombinedYaw(modes.CombYaw); });
  SetActionLamp(index, states[index] != 0);
}

}  // namespace ornix
