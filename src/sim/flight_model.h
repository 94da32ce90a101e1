#pragma once
// A simple, believable quadcopter: take-off to about a metre, landing, emergency cut-out, tilt and
// motion from the progressive command, climb and turn limited by the configuration, a command
// watchdog that makes it hover, and a draining battery. Time comes in as milliseconds.

#include <cstdint>

#include "sim/at_command.h"
#include "sim/navdata_builder.h"

namespace ornix::sim {

struct FlightLimits {
  double eulerAngleMax = 0.20943952;  // radians
  double vzMax = 700;                 // millimetres per second
  double yawRate = 1.7453293;         // radians per second
  double altitudeMax = 3000;          // millimetres
  double altitudeMin = 50;            // millimetres
};

enum class FlightPhase { Landed, TakingOff, Flying, Landing };

class FlightModel {
 public:
  static constexpr uint32_t kReferenceTakeOff = 1u << 9;
  static constexpr uint32_t kReferenceEmergency = 1u << 8;
  static constexpr uint64_t kWatchdogMs = 2000;
  static constexpr double kTakeOffAltitude = 1000;  // millimetres

  explicit FlightModel(uint64_t startMs = 0) : lastCommandMs_(startMs), lastStepMs_(startMs) {}

  // Any command line received feeds the watchdog.
  void OnCommand(uint64_t nowMs);
  void OnReference(uint32_t word);
  void OnProgressive(const ProgressiveCommand& command);

  // Moves the simulation forward to `nowMs` under the given limits.
  void AdvanceTo(uint64_t nowMs, const FlightLimits& limits);

  FlightPhase phase() const { return phase_; }
  bool flying() const { return phase_ != FlightPhase::Landed; }
  bool emergency() const { return emergency_; }
  bool watchdogExpired() const { return watchdogExpired_; }
  double altitude() const { return altitude_; }
  double headingDegrees() const { return heading_; }  // 0..360, clockwise from north
  double pitchRadians() const { return pitch_; }      // nose down negative
  double rollRadians() const { return roll_; }        // right wing down positive
  double battery() const { return battery_; }         // percent

  // The state word bits this model owns: flying, emergency, watchdog, battery low.
  uint32_t StateBits() const;
  DemoFields Demo() const;

 private:
  void Step(double dt, const FlightLimits& limits);
  void StepAttitudeAndSpeed(double dt, const FlightLimits& limits);

  FlightPhase phase_ = FlightPhase::Landed;
  bool emergency_ = false;
  bool watchdogExpired_ = false;
  bool lastEmergencyBit_ = false;
  ProgressiveCommand command_;
  uint64_t lastCommandMs_;
  uint64_t lastStepMs_;
  double altitude_ = 0, vz_ = 0;
  double pitch_ = 0, roll_ = 0, heading_ = 0;
  double vx_ = 0, vy_ = 0;
  double battery_ = 100;
};

}  // namespace ornix::sim
