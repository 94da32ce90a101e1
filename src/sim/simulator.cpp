/*
 * Starts and stops the simulator. Start builds a Running bundle holding the fault plan, trace,
 * video streamer and server. It publishes the bundle only after the files load, the ports bind,
 * the video thread runs and the stop eventfd exists. On any earlier failure it returns false and
 * the unique_ptr destroys the partial bundle. Stop signals the eventfd, joins the server thread,
 * then stops the video thread.
 */
#include "sim/simulator.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "sim/fault_plan.h"
#include "sim/recorded_video.h"
#include "sim/sim_server.h"
#include "sim/sim_trace.h"
#include "sim/video_streamer.h"

namespace ornix::sim {

// Everything a started simulator owns; the thread ends before any of it goes.
struct Simulator::Running {
  // Members are destroyed in reverse order, so the server goes before the video streamer it refers
  // to, and both before the trace and fault plan they hold references to.
  FaultPlan faults;
  SimTrace trace;
  std::unique_ptr<VideoStreamer> video;
  std::unique_ptr<SimServer> server;
  int stopFd = -1;
  std::thread thread;

  ~Running() {
    if (stopFd >= 0) ::close(stopFd);
  }
};

Simulator::Simulator(SimOptions options) : options_(std::move(options)) {}

Simulator::~Simulator() { Stop(); }

bool Simulator::Start(std::string* error) {
  // A second Start while running does nothing and reports success; warnings are cleared only for a
  // fresh start.
  if (running_) return true;
  warnings_.clear();
  auto running = std::make_unique<Running>();
  if (!ParseFaults(options_.faults, &running->faults, error)) return false;
  if (!running->trace.Open(options_.traceFile, error)) return false;
  std::shared_ptr<CapturedStream> replay;
  if (!options_.videoFile.empty()) {
    replay = std::make_shared<CapturedStream>();
    if (!replay->Load(options_.videoFile, error)) return false;
  }
  // The streamer and the server get one shared start instant, so their t_ms times in the trace
  // agree.
  const auto start = std::chrono::steady_clock::now();
  running->video =
      std::make_unique<VideoStreamer>(running->faults, running->trace, options_.seed, start, replay);
  running->server =
      std::make_unique<SimServer>(options_, running->faults, running->trace, start, *running->video);
  if (!options_.replayFile.empty()) {
    auto flight = std::make_shared<FlightReplay>();
    if (!flight->Load(options_.replayFile, error)) return false;
    auto video =
        std::make_shared<std::vector<CapturedFrame>>(LoadFlightVideo(flight->recordings(), &warnings_));
    if (!video->empty()) running->video->PlayFlightVideo(std::move(video));
    running->server->ReplayFlight(std::move(flight));
  }
  if (!running->server->Open(error)) return false;
  if (!running->video->Start(error)) return false;
  running->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (running->stopFd < 0) {
    *error = "cannot create the simulator's stop event";
    return false;
  }
  // The thread holds a raw server pointer; Running keeps the server alive until Stop has joined
  // the thread.
  running->thread = std::thread([server = running->server.get(), fd = running->stopFd] { server->Run(fd); });
  running_ = std::move(running);
  return true;
}

void Simulator::Stop() {
  if (!running_) return;
  // The server thread never waits for anyone else, so joining it here cannot deadlock.
  const uint64_t one = 1;
  // Writing 1 makes the eventfd readable, which the server's Run treats as the signal to return.
  [[maybe_unused]] const ssize_t written = ::write(running_->stopFd, &one, sizeof one);
  running_->thread.join();
  running_->video->Stop();
  running_.reset();
}

bool Simulator::running() const { return running_ != nullptr; }

}  // namespace ornix::sim
