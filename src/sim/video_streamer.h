#pragma once
// The camera side of the drone: a thread of its own that writes frames behind their "PaVE"
// headers to every connection on TCP 5555, 30 per second: its own test picture compressed in the
// codec the configuration names, or a captured stream replayed at its own pace, or the video
// recorded during a flight that is played back, each frame at its time. It encodes only while
// someone watches, so an idle simulator costs no CPU.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sim/captured_stream.h"
#include "sim/drone_core.h"
#include "sim/fault_plan.h"
#include "sim/frame_faults.h"
#include "sim/pave_header.h"
#include "sim/sim_sockets.h"
#include "sim/sim_trace.h"
#include "sim/test_picture.h"
#include "sim/video_encoder.h"

namespace ornix::sim {

class VideoStreamer {
 public:
  static constexpr double kFramePeriodMs = 1000.0 / VideoEncoder::kFramesPerSecond;
  static constexpr double kPieceGapMs = 3;  // between the writes of a split frame

  VideoStreamer(const FaultPlan& faults, SimTrace& trace, uint32_t seed,
                std::chrono::steady_clock::time_point start, std::shared_ptr<const CapturedStream> replay);
  ~VideoStreamer();
  VideoStreamer(const VideoStreamer&) = delete;
  VideoStreamer& operator=(const VideoStreamer&) = delete;

  // Before Start: instead of the test picture, send these frames, each once, when the time in
  // its `timestampMs` has passed since `start`; frames due while nobody watches are not sent (a
  // viewer joins the flight where it is). Nothing is sent between recordings or after the last.
  void PlayFlightVideo(std::shared_ptr<const std::vector<CapturedFrame>> frames);

  bool Start(std::string* error);
  void Stop();

  // All thread-safe: called by the simulator's command thread.
  void AddConnection(int fd);
  void ResetConnections();  // with a TCP reset
  void Reboot();            // connections closed, numbering from the start
  void SetSnapshot(const DroneSnapshot& snapshot);

 private:
  struct Requests {
    std::vector<int> added;
    bool reset = false, reboot = false;
    DroneSnapshot snapshot;
  };

  void Run();
  void TakeRequests();
  void ProduceFrame(double nowMs);
  bool MakeTestFrame(std::string* frame);
  void MakeReplayFrame(std::string* frame, double* nextGapMs);
  void MakeFlightFrame(double nowMs, std::string* frame, double* nextDueMs);
  void Wake();
  uint64_t NowMs() const;

  const FaultPlan& faults_;
  SimTrace& trace_;
  std::chrono::steady_clock::time_point start_;
  std::shared_ptr<const CapturedStream> replay_;
  std::shared_ptr<const std::vector<CapturedFrame>> flightVideo_;

  std::mutex mutex_;
  Requests requests_;  // guarded by mutex_

  // Owned by the streaming thread.
  TcpPeers peers_{256 * 1024};
  DroneSnapshot snapshot_;
  FrameWriteCutter cutter_;
  std::mt19937 random_;
  bool tracedRandomPayloads_ = false;
  std::unique_ptr<VideoEncoder> encoder_;
  std::unique_ptr<TestPicture> picture_;
  int encoderCodec_ = 0;
  bool encoderFailed_ = false;
  std::deque<std::pair<double, std::string>> scheduled_;  // writes due at a time
  uint32_t frameNumber_ = 1;
  size_t replayIndex_ = 0;
  size_t flightIndex_ = 0;
  double nextFrameMs_ = 0;

  int wakeFd_ = -1;
  bool stopping_ = false;  // guarded by mutex_
  std::thread thread_;
};

}  // namespace ornix::sim
