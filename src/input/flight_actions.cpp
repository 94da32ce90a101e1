/*
 * Turns key presses on bound action keys into fired actions, and those actions into AT commands.
 * PressActionKey and ReleaseActionKey keep an ActionStates array current between polls. After a
 * poll, FiredAction compares it with the previous states and the recorded presses to pick at most
 * one action, and RunAction sends that action's commands through the CommandSender or switches a
 * FlightModes flag. A toggle keeps a 0/1 state that flips on each press, while a momentary action
 * is 1 only while held.
 */
#include "input/flight_actions.h"

namespace ornix {
namespace {

constexpr const char* kLand = "AT*REF=#,290717696";          // reference word, no bit set
constexpr const char* kTakeOff = "AT*REF=#,290718208";       // bit 9: take off
constexpr const char* kEmergencyRef = "AT*REF=#,290717952";  // bit 8: emergency

// Red goes in the low byte, so Rgb(0, 128, 0) is 0x008000.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

std::optional<int> BoundAction(const std::array<int32_t, kActionCount>& bindings, int32_t code) {
  // Code 0 is "not bound": matching it against unbound entries would fire take-off.
  if (code == 0) return std::nullopt;
  // When several actions share a code, the lowest index wins.
  for (int j = 0; j < kActionCount; ++j)
    if (bindings[j] == code) return j;
  return std::nullopt;
}

const char* FlipCommand(int action) {
  switch (action) {
    case kFlipForward:
      return "AT*CONFIG=#,\"control:flight_anim\",\"16,15\"";
    case kFlipBackward:
      return "AT*CONFIG=#,\"control:flight_anim\",\"17,15\"";
    case kFlipLeft:
      return "AT*CONFIG=#,\"control:flight_anim\",\"18,15\"";
    // kFlipRight, and any other action number that reaches here, takes this case.
    default:
      return "AT*CONFIG=#,\"control:flight_anim\",\"19,15\"";
  }
}

void RunMomentary(int action, const ActionContext& context, CommandSender& sender) {
  switch (action) {
    case kTakeOffLand:
      sender.SendCmd(context.flying ? kLand : kTakeOff);
      break;
    case kEmergency:
      // Land is sent before the emergency reference word.
      sender.SendCmd(kLand);
      sender.SendCmd(kEmergencyRef);
      break;
    case kFlatTrim:
      sender.SendCmd("AT*FTRIM=#");
      break;
    default:
      // Only flips reach the default case, because RunAction handles the toggles itself.
      sender.SendConfigCmd(FlipCommand(action));
      break;
  }
}

}  // namespace

bool IsToggleAction(int action) { return action >= kCameraSwitch && action <= kRecord; }

std::optional<int> PressActionKey(ActionStates& states, const std::array<int32_t, kActionCount>& bindings,
                                  int32_t code) {
  const std::optional<int> j = BoundAction(bindings, code);
  if (!j) return std::nullopt;
  if (IsToggleAction(*j)) {
    // Each key-down flips a toggle, and its key-up changes nothing.
    states[*j] = 1 - states[*j];
    return std::nullopt;
  }
  const bool wasUp = states[*j] == 0;
  states[*j] = 1;
  // Only the change from up to down returns the action, so a further key-down while held returns
  // nothing.
  return wasUp ? j : std::nullopt;
}

void ReleaseActionKey(ActionStates& states, const std::array<int32_t, kActionCount>& bindings, int32_t code) {
  const std::optional<int> j = BoundAction(bindings, code);
  if (j && !IsToggleAction(*j)) states[*j] = 0;
}

std::optional<int> FiredAction(const ActionStates& current, const ActionStates& previous,
                               const ActionStates& pressed) {
  for (int j = 0; j < kActionCount; ++j) {
    // A toggle fires on any state change, so switching it off fires too. A momentary action fires
    // on pressed, which catches a press that was already released within the same poll.
    const bool fired = IsToggleAction(j) ? current[j] != previous[j] : pressed[j] != 0;
    if (fired) return j;
  }
  return std::nullopt;
}

void RunAction(int action, bool state, const ActionContext& context, FlightModes& modes,
               CommandSender& sender) {
  // With control off, the camera and record commands send their off value whatever the toggle
  // state.
  const bool on = state && context.controlEnabled;
  switch (action) {
    case kCameraSwitch:
      sender.SendConfigCmd(on ? "AT*CONFIG=#,\"video:video_channel\",\"1\""
                              : "AT*CONFIG=#,\"video:video_channel\",\"0\"");
      break;
    case kNoHover:
      // The mode flags follow the toggle state even while control is off.
      modes.NoHover = state;
      break;
    case kCombinedYaw:
      modes.CombYaw = state;
      break;
    case kRecord:
      sender.SendConfigCmd(on ? "AT*CONFIG=#,\"video:video_codec\",\"130\""
                              : "AT*CONFIG=#,\"video:video_codec\",\"128\"");
      // The codec change is followed by AT*CTRL=#,5,0, as the video settings script does.
      sender.SendConfigCmd("AT*CTRL=#,5,0");
      break;
    default:
      // Momentary actions, flips included, send nothing without control.
      if (context.controlEnabled) RunMomentary(action, context, sender);
      break;
  }
}

std::optional<uint32_t> ActionLampColor(int action, bool lit) {
  // Take-off and emergency keep a pale colour when unlit, while other unlit actions show the
  // button face.
  if (action == kTakeOffLand) return lit ? Rgb(0, 128, 0) : Rgb(175, 254, 193);
  if (action == kEmergency) return lit ? Rgb(255, 0, 0) : Rgb(255, 149, 157);
  if (!lit) return std::nullopt;
  // A lit toggle is green, and a lit momentary action is red.
  return IsToggleAction(action) ? Rgb(89, 227, 92) : Rgb(255, 0, 0);
}

}  // namespace ornix
