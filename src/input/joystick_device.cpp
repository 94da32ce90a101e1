#include "input/joystick_device.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace ornix {
namespace {

template <typename Array>
bool SameBytes(const Array& a, const Array& b) {
  return std::memcmp(a.data(), b.data(), sizeof(a)) == 0;
}

// (raw - zero) * 2 / range, not clamped: a centre off the middle gives more than 1 on one side.
// Empty when the result is no finite float, which ends the channel pass like a numeric fault.
std::optional<float> ChannelValue(uint32_t raw, double max, double min, double zero, int32_t precision) {
  const long double range = static_cast<long double>(max) - min;
  if (range == 0) return 0.0f;
  const long double value = (raw - static_cast<long double>(zero)) * 2 / range;
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max() || precision == 0)
    return std::nullopt;
  const float stored = static_cast<float>(value);
  return static_cast<float>(std::nearbyint(static_cast<long double>(precision) * stored) / precision);
}

}  // namespace

TKVLJoystick::TKVLJoystick(RawJoystick& raw, JoystickEvents& events) : raw_(raw), events_(events) {
  raw_.Detect();
}

uint32_t TKVLJoystick::Tick() {
  Poll();
  ReleaseAxisKeys();
  if (!Quiet()) return 0;
  const uint32_t skipped = kPollsPerPresence - 1 - pollCount_;
  pollCount_ += skipped;
  return skipped;
}

// Until a key comes or the presence check runs, a poll can change nothing: no joystick answers
// or was just found (one plugged in is found by the check), no key holds an axis or waits for its
// release, the wire was told the rest position and every action was reported.
bool TKVLJoystick::Quiet() const {
  return !present_ && !found_ && !keyActive_ && keyCounter_ == decltype(keyCounter_){} &&
         ornix::SameBytes(lastVector_, TControlVector{}) && actions_ == previousActions_ &&
         pressedSincePoll_ == ActionStates{};
}

void TKVLJoystick::ReleaseAxisKeys() {
  if (settings.ReleaseTime < 0) keyActive_ = false;
  if (!keyActive_) return;
  if (++releaseCounter_ < settings.ReleaseTime) return;
  keyCounter_.fill(0);
  keyActive_ = false;
}

void TKVLJoystick::KeyDown(int32_t code) {
  // Code 0 is "not bound": matching it against unbound entries would move an axis.
  for (int k = 0; code != 0 && k < 2 * kControlAxes; ++k) {
    if (settings.AxisKeys[k] != code) continue;
    int32_t& counter = keyCounter_[k / 2];
    if (k % 2 == 0 && counter > -KeySteps) --counter;
    if (k % 2 == 1 && counter < KeySteps) ++counter;
    keyActive_ = true;
    releaseCounter_ = 0;
    break;
  }
  if (const std::optional<int> pressed = PressActionKey(actions_, settings.BtnKeys, code))
    pressedSincePoll_[*pressed] = 1;
}

void TKVLJoystick::KeyUp(int32_t code) { ReleaseActionKey(actions_, settings.BtnKeys, code); }

void TKVLJoystick::ReleaseActions() {
  for (int j = 0; j < kActionCount; ++j)
    if (!IsToggleAction(j)) actions_[j] = 0;
}

void TKVLJoystick::StartCalibration() {
  settings.AxisMax.fill(0);
  settings.AxisMin.fill(65535);
  calibrating_ = true;
  centerRequest_ = false;
}

void TKVLJoystick::FinishCalibration() {
  calibrating_ = false;
  centerRequest_ = false;
}

void TKVLJoystick::RequestCenter() {
  centerRequest_ = true;
  calibrating_ = false;
}

void TKVLJoystick::Poll() {
  ++pollCount_;
  ChannelValues channels{};
  ButtonStates buttons{};
  present_ = raw_.Read(joyInfo_);
  found_ = false;
  if (present_) {
    for (int b = 0; b < kJoyButtons; ++b) buttons[b] = (joyInfo_.dwButtons >> b) & 1u;
    ReportButtonChange(buttons);
    TrackCalibration();
    channels = ChannelsFromPositions();
  }
  if (pollCount_ >= kPollsPerPresence) {
    events_.OnPresence(present_);
    // A joystick found again keeps the calibration in effect: the pilot may be in the air.
    if (!present_) found_ = raw_.Detect();
    pollCount_ = 0;
  }
  if (!SameBytes(channels, channels_)) {
    events_.OnChannels(channels);
    channels_ = channels;
  }
  if (!SameBytes(buttons, buttons_)) {
    events_.OnButtons(buttons);
    buttons_ = buttons;
  }
  if (const TControlVector vector = ControlVector(channels); !ornix::SameBytes(vector, lastVector_)) {
    events_.OnMove(vector);
    lastVector_ = vector;
  }
  ReportActionChange();
}

// Only the lowest changed button becomes a key message; the others changed in the same poll are
// reported with the button states but press nothing.
void TKVLJoystick::ReportButtonChange(const ButtonStates& buttons) {
  for (int b = 0; b < kJoyButtons; ++b) {
    if (buttons[b] == buttons_[b]) continue;
    const int32_t code = ~b;  // button 1 is -1, button 20 is -20
    if (buttons[b])
      KeyDown(code);
    else
      KeyUp(code);
    return;
  }
}

void TKVLJoystick::TrackCalibration() {
  if (calibrating_) {
    for (int k = 0; k < kJoyChannels; ++k) {
      const double raw = joyInfo_.pos[k];
      if (raw > settings.AxisMax[k]) settings.AxisMax[k] = raw;
      if (raw < settings.AxisMin[k]) settings.AxisMin[k] = raw;
    }
  } else if (centerRequest_) {
    for (int k = 0; k < kJoyChannels; ++k) settings.AxisZero[k] = joyInfo_.pos[k];
    centerRequest_ = false;
  }
}

ChannelValues TKVLJoystick::ChannelsFromPositions() const {
  ChannelValues channels{};
  for (int k = 0; k < kJoyChannels; ++k) {
    const std::optional<float> value = ChannelValue(joyInfo_.pos[k], settings.AxisMax[k], settings.AxisMin[k],
                                                    settings.AxisZero[k], settings.Precision);
    if (!value) break;
    channels[k] = *value;
  }
  return channels;
}

TControlVector TKVLJoystick::ControlVector(const ChannelValues& channels) const {
  TControlVector vector;
  for (int i = 0; i < kControlAxes; ++i) {
    const uint8_t source = settings.OrnAxis[i];
    if (source >= kKeysSource) {
      vector[i] = static_cast<float>(keyCounter_[i]) / static_cast<float>(KeySteps);
      continue;
    }
    const float value = settings.AxisSign[i] * channels[source];
    // +0 for the dead zone, so an inverted resting channel never reads as a change of sign.
    const bool dead =
        settings.ZeroTolerance / 100.0L > std::fabs(static_cast<long double>(value)) || value == 0;
    vector[i] = dead ? 0.0f : value;
  }
  return vector;
}

void TKVLJoystick::ReportActionChange() {
  const std::optional<int> fired = FiredAction(actions_, previousActions_, pressedSincePoll_);
  // A tap already let go is shown down: it is its press being reported. Its release took effect
  // at once, so the next poll starts from the key as it is.
  ActionStates shown = actions_;
  for (int j = 0; j < kActionCount; ++j) shown[j] |= pressedSincePoll_[j];
  previousActions_ = actions_;
  pressedSincePoll_ = {};
  if (fired) events_.OnAction(shown, *fired);
}

}  // namespace ornix
