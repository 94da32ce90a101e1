#pragma once
// The simulator's socket side: one thread that owns the four ports and the drone's brain, waits on
// all sockets at once, and wakes at the telemetry rate. Nothing else touches the brain.

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/drone_core.h"
#include "sim/fault_plan.h"
#include "sim/sim_sockets.h"
#include "sim/sim_trace.h"
#include "sim/simulator.h"
#include "sim/video_streamer.h"

namespace ornix::sim {

class SimServer {
 public:
  static constexpr double kTelemetryPeriodMs = 1000.0 / 15.0;
  static constexpr uint64_t kRebootMs = 1000;            // how long a rebooting drone stays away
  static constexpr double kEndlessDumpBytesPerMs = 100;  // config-endless: 100 kB/s
  static constexpr int kEndlessDumpPeriodMs = 10;

  SimServer(const SimOptions& options, const FaultPlan& faults, SimTrace& trace,
            std::chrono::steady_clock::time_point start, VideoStreamer& video);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  // Plays `replay` as the drone's telemetry; before Run.
  void ReplayFlight(std::shared_ptr<const FlightReplay> replay) { core_.SetReplay(std::move(replay)); }

  // Binds the four ports; false with a message when one cannot be had.
  bool Open(std::string* error);
  // Serves until `stopFd` becomes readable.
  void Run(int stopFd);

 private:
  uint64_t NowMs() const;
  void CloseAll();
  void ServeOnce(int stopFd, bool* stop);
  void RunDueFaults(uint64_t now);
  void Reboot(int stopFd, bool* stop);
  void SendTelemetry(uint64_t now);
  void SendDump(uint64_t now);
  void ContinueEndlessDump(uint64_t now);
  void ReadCommands(uint64_t now);
  // When a received datagram reached the socket, in microseconds since the start.
  std::optional<uint64_t> ArrivalUs(msghdr& message) const;
  void ReadWakeUps(uint64_t now);
  void AcceptConfig(uint64_t now);
  void AcceptVideo(uint64_t now);
  int PollTimeoutMs(uint64_t now) const;

  const SimOptions& options_;
  const FaultPlan& faults_;
  SimTrace& trace_;
  std::chrono::steady_clock::time_point start_;
  DroneCore core_;
  int commandFd_ = -1, navdataFd_ = -1, configListenFd_ = -1, videoListenFd_ = -1;
  VideoStreamer& video_;
  TcpPeers configPeers_;
  bool haveTarget_ = false;
  sockaddr_in target_{};
  double nextTelemetryMs_ = 0;
  size_t nextRestart_ = 0, nextTcpReset_ = 0;
  // config-endless: when the dump began going on, and how many of its lines were queued since.
  std::optional<uint64_t> endlessSinceMs_;
  uint64_t endlessLines_ = 0;
};

}  // namespace ornix::sim
