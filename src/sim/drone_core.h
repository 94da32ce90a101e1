#pragma once
// The drone's brain, free of sockets: it takes command datagrams, keeps the configuration and the
// flight model, and produces telemetry datagrams and configuration dumps. Time comes in as the
// milliseconds since the simulator started, so tests drive it with any clock they like.

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "sim/at_command.h"
#include "sim/config_store.h"
#include "sim/fault_plan.h"
#include "sim/flight_model.h"
#include "sim/flight_replay.h"
#include "sim/sim_trace.h"

namespace ornix::sim {

constexpr uint16_t kCommandPort = 5556;
constexpr uint16_t kNavdataPort = 5554;
constexpr uint16_t kConfigPort = 5559;
constexpr uint16_t kVideoPort = 5555;

// What the video side needs to draw its picture and pick its encoder.
struct DroneSnapshot {
  int videoCodec = 129;
  int64_t videoBitrateKbps = 1000;
  double pitchRadians = 0, rollRadians = 0, headingDegrees = 0, altitudeMm = 0;
  bool flying = false;
};

class DroneCore {
 public:
  static constexpr const char* kDefaultSession = "00000000";

  DroneCore(const FaultPlan& faults, SimTrace& trace, uint32_t seed);

  // A reboot: factory configuration, landed, numbering and telemetry sequence from the start.
  void Reset(uint64_t nowMs);

  // From now on the telemetry and the camera's attitude come from `replay` (played from time 0 of
  // the simulator) instead of the flight model; commands are still answered and traced.
  void SetReplay(std::shared_ptr<const FlightReplay> replay) { replay_ = std::move(replay); }

  // `arrivedUs`, when known, is when the datagram reached the socket (microseconds on the trace's
  // clock); the trace keeps it beside each line, since `nowMs` is when the loop got to it.
  void HandleCommandDatagram(std::string_view datagram, uint64_t nowMs,
                             std::optional<uint64_t> arrivedUs = std::nullopt);
  void AdvanceTo(uint64_t nowMs);

  // The telemetry datagram due now; nothing while a silence fault holds or when it is dropped.
  std::optional<std::string> NextTelemetry(uint64_t nowMs);

  // True once after each request for a dump (AT*CTRL mode 4).
  bool TakeDumpRequest();
  // The dump text to write, or nothing when the drone withholds it.
  std::optional<std::string> DumpText() const;

  uint32_t StateWord() const;
  DroneSnapshot Snapshot() const;
  const ConfigStore& config() const { return config_; }
  const FlightModel& flight() const { return flight_; }
  uint32_t lastSequence() const { return gate_.last(); }

 private:
  struct ConfigIds {
    std::string session, profile, application;
  };

  void HandleLine(const std::string& line, uint64_t nowMs, std::optional<uint64_t> arrivedUs);
  void Execute(const AtCommand& command, uint64_t nowMs);
  void ApplyConfig(const std::string& key, const std::string& value, uint64_t nowMs);
  void TraceStateChanges(uint64_t nowMs);
  void TraceConfig(uint64_t nowMs, const std::string& key, const std::string& value, const char* reason);
  FlightLimits Limits() const;
  bool DemoMode() const;
  std::string Garbage();

  const FaultPlan& faults_;
  SimTrace& trace_;
  std::mt19937 random_;
  ConfigStore config_;
  FlightModel flight_;
  SequenceGate gate_;
  std::shared_ptr<const FlightReplay> replay_;
  uint64_t lastAdvanceMs_ = 0;
  std::optional<ConfigIds> pendingIds_;
  bool commandAck_ = false;
  bool dumpRequested_ = false;
  uint32_t telemetrySequence_ = 0;
  bool tracedFlying_ = false, tracedEmergency_ = false, tracedSilent_ = false, tracedDemo_ = false;
};

}  // namespace ornix::sim
