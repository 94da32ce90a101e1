/*
 * Simulates the drone's flight by stepping its state forward. OnCommand, OnReference and
 * OnProgressive only record what the ground sent: the watchdog time, the take-off and emergency
 * bits, and the stick values. AdvanceTo then integrates that state in steps of at most 20 ms.
 * StateBits and Demo read the result back out for telemetry.
 */
#include "sim/flight_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ornix::sim {
namespace {

constexpr double kTakeOffClimb = 600;    // millimetres per second
constexpr double kLandingDescent = 400;  // millimetres per second
constexpr double kFallSpeed = 3000;      // millimetres per second, motors cut
constexpr double kAttitudeLag = 0.15;    // seconds
constexpr double kSpeedLag = 0.8;        // seconds
// Steady horizontal speed per unit of tilt tangent: a 12 degree tilt gives about 2 m/s.
constexpr double kSpeedPerTilt = 9810;  // millimetres per second
constexpr double kBatteryDrain = 0.2;   // percent per second of flight
constexpr double kBatteryLow = 20;      // percent
constexpr double kMaxStep = 0.02;       // seconds
constexpr double kRadToMilliDeg = 180000.0 / std::numbers::pi;

// Moves a value part of the way towards its target, like a first-order lag. With dt 0.02 and lag
// 0.15 it closes about 13% of the gap per step; a dt at or above the lag jumps straight to the
// target.
double Approach(double value, double target, double dt, double lag) {
  return value + (target - value) * std::min(1.0, dt / lag);
}

float Clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }

}  // namespace

// The max keeps a command stamped earlier than one already seen from winding the watchdog back.
void FlightModel::OnCommand(uint64_t nowMs) {
  lastCommandMs_ = std::max(lastCommandMs_, nowMs);
  watchdogExpired_ = false;
}

// Example: words with the emergency bit set as 0, 1, 1, 0, 1 toggle emergency twice, on the second
// and the fifth word.
void FlightModel::OnReference(uint32_t word) {
  const bool emergencyBit = (word & kReferenceEmergency) != 0;
  // The emergency bit toggles on its rising edge: it cuts the motors, or clears an emergency.
  if (emergencyBit && !lastEmergencyBit_) {
    emergency_ = !emergency_;
    if (emergency_) {
      phase_ = FlightPhase::Landed;
      command_ = {};
    }
  }
  lastEmergencyBit_ = emergencyBit;
  if (emergency_) return;

  const bool takeOff = (word & kReferenceTakeOff) != 0;
  // Take-off only starts from the ground and with battery left; it also drops any stick input left
  // over from before.
  if (takeOff && phase_ == FlightPhase::Landed && battery_ > 0) {
    phase_ = FlightPhase::TakingOff;
    command_ = {};
  } else if (!takeOff && (phase_ == FlightPhase::TakingOff || phase_ == FlightPhase::Flying)) {
    phase_ = FlightPhase::Landing;
  }
}

void FlightModel::OnProgressive(const ProgressiveCommand& command) {
  command_ = {command.flag, Clamp1(command.roll), Clamp1(command.pitch), Clamp1(command.gaz),
              Clamp1(command.yaw)};
}

void FlightModel::AdvanceTo(uint64_t nowMs, const FlightLimits& limits) {
  // Times that do not move forward are ignored, so lastStepMs_ only grows.
  if (nowMs <= lastStepMs_) return;
  // Example: last command at 1000, advancing to 3001 gives 2001 > 2000. The command is zeroed
  // once, and its flag 0 then makes the drone hover.
  if (nowMs - lastCommandMs_ > kWatchdogMs && !watchdogExpired_) {
    // Nobody is talking to the drone any more: hold position.
    watchdogExpired_ = true;
    command_ = {};
  }
  // Example: 50 ms becomes 0.05 s, stepped as 0.02, 0.02 and 0.01.
  double remaining = static_cast<double>(nowMs - lastStepMs_) / 1000.0;
  lastStepMs_ = nowMs;
  while (remaining > 0) {
    const double dt = std::min(remaining, kMaxStep);
    Step(dt, limits);
    remaining -= dt;
  }
}

void FlightModel::Step(double dt, const FlightLimits& limits) {
  // Taking the larger limit keeps the ceiling sane when the minimum altitude is set above the
  // maximum.
  const double ceiling = std::max(limits.altitudeMax, limits.altitudeMin);
  vz_ = 0;
  // On the ground or cut out, the battery does not drain; a cut-out drone in the air falls at 3
  // m/s with no tilt or drift.
  if (emergency_ || phase_ == FlightPhase::Landed) {
    if (altitude_ > 0) vz_ = -kFallSpeed;
    pitch_ = roll_ = vx_ = vy_ = 0;
  } else {
    battery_ = std::max(0.0, battery_ - kBatteryDrain * dt);
    // An empty battery forces a landing from any airborne phase.
    if (battery_ <= 0 && phase_ != FlightPhase::Landing) phase_ = FlightPhase::Landing;
    switch (phase_) {
      case FlightPhase::TakingOff:
        vz_ = kTakeOffClimb;
        // Take-off levels off at the lower of one metre and the ceiling. With a ceiling of 800 it
        // ends at 800 and switches to Flying.
        if (altitude_ + vz_ * dt >= std::min(kTakeOffAltitude, ceiling)) {
          altitude_ = std::min(kTakeOffAltitude, ceiling);
          vz_ = 0;
          phase_ = FlightPhase::Flying;
        }
        break;
      case FlightPhase::Landing:
        vz_ = -kLandingDescent;
        break;
      case FlightPhase::Flying: {
        vz_ = command_.gaz * limits.vzMax;
        const double next = altitude_ + vz_ * dt;
        // Trims the climb so this step ends exactly at the ceiling. Example: at 2990 with dt 0.02,
        // vz becomes 500.
        if (vz_ > 0 && next > ceiling) vz_ = std::max(0.0, (ceiling - altitude_) / dt);
        if (vz_ < 0 && next < limits.altitudeMin) vz_ = std::min(0.0, (limits.altitudeMin - altitude_) / dt);
        // A ceiling lowered below the drone brings it down to the new ceiling.
        if (altitude_ > ceiling) vz_ = std::max(-limits.vzMax, (ceiling - altitude_) / dt);
        // The yaw rate is in radians and the heading in degrees; adding 360 keeps fmod
        // non-negative. Example: a full left yaw at 1.745 rad/s for 0.02 s from 0 gives 358.
        heading_ = std::fmod(heading_ + command_.yaw * limits.yawRate * dt * 180.0 / std::numbers::pi + 360.0,
                             360.0);
        break;
      }
      case FlightPhase::Landed:
        break;
    }
    StepAttitudeAndSpeed(dt, limits);
  }
  // Altitude never goes below ground.
  altitude_ = std::max(0.0, altitude_ + vz_ * dt);
  // Only a landing or a cut-out ends on the ground. Take-off and flying are held at or above
  // altitudeMin by their own rules.
  if (altitude_ <= 0 && (phase_ == FlightPhase::Landing || emergency_)) {
    phase_ = FlightPhase::Landed;
    vz_ = 0;
  }
}

void FlightModel::StepAttitudeAndSpeed(double dt, const FlightLimits& limits) {
  // Flag 0 asks the drone to hold its position: tilt and drift die away, climb and turn still apply.
  const bool progressive = phase_ == FlightPhase::Flying && command_.flag != 0;
  const double pitchTarget = progressive ? command_.pitch * limits.eulerAngleMax : 0.0;
  const double rollTarget = progressive ? command_.roll * limits.eulerAngleMax : 0.0;
  pitch_ = Approach(pitch_, pitchTarget, dt, kAttitudeLag);
  roll_ = Approach(roll_, rollTarget, dt, kAttitudeLag);
  // Nose-down (negative) pitch gives positive vx. A 0.2094 rad tilt has a tangent of 0.2126, for a
  // steady speed near 2086 mm/s.
  vx_ = Approach(vx_, -kSpeedPerTilt * std::tan(pitch_), dt, kSpeedLag);
  vy_ = Approach(vy_, kSpeedPerTilt * std::tan(roll_), dt, kSpeedLag);
}

uint32_t FlightModel::StateBits() const {
  uint32_t bits = 0;
  // Any phase but Landed counts as flying, take-off and landing included.
  if (flying()) bits |= kStateFlying | kStateAltitudeControl;
  if (emergency_) bits |= kStateEmergency;
  if (watchdogExpired_) bits |= kStateComWatchdog;
  if (battery_ < kBatteryLow) bits |= kStateBatteryLow;
  return bits;
}

DemoFields FlightModel::Demo() const {
  DemoFields d;
  switch (phase_) {
    case FlightPhase::Landed:
      d.controlState = ControlState::Landed;
      break;
    case FlightPhase::TakingOff:
      d.controlState = ControlState::TakingOff;
      break;
    case FlightPhase::Landing:
      d.controlState = ControlState::Landing;
      break;
    case FlightPhase::Flying:
      // Reports hovering only while horizontal speed is at most 50 mm/s and there is no vertical
      // speed.
      d.controlState = std::hypot(vx_, vy_) > 50 || vz_ != 0 ? ControlState::Flying : ControlState::Hovering;
      break;
  }
  // Rounded up, so 0.3% reads 1 and only an empty battery reads 0.
  d.battery = static_cast<uint32_t>(std::ceil(battery_));
  // Example: 0.1 rad becomes about 5729.6 millidegrees.
  d.pitch = static_cast<float>(pitch_ * kRadToMilliDeg);
  d.roll = static_cast<float>(roll_ * kRadToMilliDeg);
  // Headings above 180 are reported as negative. Example: 270 becomes -90 degrees, or -90000.
  d.yaw = static_cast<float>((heading_ > 180 ? heading_ - 360 : heading_) * 1000);
  d.altitude = static_cast<int32_t>(std::lround(altitude_));
  d.vx = static_cast<float>(vx_);
  d.vy = static_cast<float>(vy_);
  d.vz = static_cast<float>(vz_);
  return d;
}

}  // namespace ornix::sim
