#include "video/video_receiver.h"

#include <sys/socket.h>

#include <charconv>
#include <chrono>
#include <mutex>

#include "link/drone_endpoints.h"
#include "link/receiver_thread.h"
#include "video/frame_assembler.h"
#include "video/frame_latency.h"

namespace ornix {
namespace {

constexpr std::chrono::milliseconds kRetryPause{100};

// The window of a receiver that tells none: every event is dropped unseen.
class NoWindow final : public WindowDispatcher {
 public:
  void SendAndWait(std::function<void()>) override {}
};

WindowDispatcher& NoWindowDispatcher() {
  static NoWindow none;
  return none;
}

}  // namespace

// Shared by the receiver and its thread, so the thread may outlive the receiver.
struct VideoReceiver::State {
  State(std::shared_ptr<FrameSink> output, WindowDispatcher& window, SocketEventHandler onEvent)
      : window(window), onEvent(std::move(onEvent)), sink(std::move(output)) {}

  WindowDispatcher& window;
  const SocketEventHandler onEvent;
  std::unique_ptr<ReceiverCore> core;  // made when receiving starts, from the address then set

  // Reception thread only.
  FrameAssembler assembler;
  std::unique_ptr<uint8_t[]> receiveBuffer{new uint8_t[kReadSize]};
  FrameAssembler::FrameCallback onFrame;
  bool ended = false;

  FrameGate gate;

  // Held around every delivery; Stop takes it to clear sink, so once Stop has returned no
  // delivery is running and none will start.
  std::mutex deliveryLock;
  std::shared_ptr<FrameSink> sink;
};

VideoReceiver::VideoReceiver(std::shared_ptr<FrameSink> sink, WindowDispatcher& window,
                             SocketEventHandler onEvent)
    : host_(DroneEndpoints::kDefaultHost),
      port_(DroneEndpoints::kVideoPort),
      state_(std::make_shared<State>(std::move(sink), window, std::move(onEvent))) {}

VideoReceiver::VideoReceiver(std::shared_ptr<FrameSink> sink)
    : VideoReceiver(std::move(sink), NoWindowDispatcher(), [](SocketEvent) {}) {}

VideoReceiver::~VideoReceiver() { Stop(); }

bool VideoReceiver::SetAddress(const std::string& text) {
  if (state_->core) return false;
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const char* first = text.data() + colon + 1;
  const char* last = text.data() + text.size();
  uint32_t port = 0;
  const auto [end, error] = std::from_chars(first, last, port);
  if (first == last || error != std::errc() || end != last || port > 65535) return false;
  host_ = text.substr(0, colon);
  port_ = static_cast<uint16_t>(port);
  return true;
}

void VideoReceiver::StartReceiving() {
  State& s = *state_;
  if (s.core || stopped_) return;
  s.core = std::make_unique<ReceiverCore>(host_, port_, s.window, s.onEvent);
  s.onFrame = [&s](const Frame& frame) { s.ended = s.ended || !OnFrame(s, frame); };
  StartDetachedThread(kThreadName, [state = state_] { RunThread(*state); });
}

void VideoReceiver::Stop() {
  State& s = *state_;
  stopped_ = true;
  if (s.core) s.core->Cancel();
  std::lock_guard lock(s.deliveryLock);
  s.sink.reset();
}

VideoFormat VideoReceiver::Format() const { return state_->gate.Format(); }

VideoReceptionCounts VideoReceiver::Counts() const { return state_->gate.Counts(); }

void VideoReceiver::RunThread(State& s) {
  ReceiverCore& core = *s.core;
  for (;;) {
    if (!core.Pause(kRetryPause) || !core.Hand(SOCK_CONNECTING)) return;
    const int fd = core.Connect(SOCK_STREAM);
    if (fd < 0) continue;
    if (!core.Hand(SOCK_CONNECTED)) return;
    const bool goOn = ReadFrames(s, fd);
    // The next connection starts a new stream: a frame cut off here must not be completed with
    // bytes of another stream.
    s.assembler.DiscardPartial();
    s.gate.SetGarbageBytes(s.assembler.GarbageBytes());
    if (!goOn || !core.Hand(SOCK_DISCONNECTED)) return;
    core.CloseSocket(true);
  }
}

// Reads until the peer closes or the socket breaks (true), or until the receiver stops (false).
bool VideoReceiver::ReadFrames(State& s, int fd) {
  for (;;) {
    const long n = ReceiveChunk(fd, s.receiveBuffer.get(), kReadSize);
    if (n <= 0) return true;
    s.assembler.Feed(s.receiveBuffer.get(), static_cast<size_t>(n), SteadyNowNs(), s.onFrame);
    s.gate.SetGarbageBytes(s.assembler.GarbageBytes());
    if (s.ended) return false;
  }
}

// False once the receiver has stopped.
bool VideoReceiver::OnFrame(State& s, const Frame& frame) {
  if (s.ended) return false;
  const FrameGate::Decision decision = s.gate.Admit(frame.header);
  // The window completes the pipeline while this thread waits, so the first frame already finds
  // it ready for the stream's format.
  if (decision.formatLearnt && !s.core->Hand(SOCK_DATA)) return false;
  if (!decision.deliver) return true;
  std::lock_guard lock(s.deliveryLock);
  if (!s.sink) return false;
  s.sink->DeliverFrame(frame.payload, frame.length, frame.arrivalNs,
                       frame.header.frameType != FrameHeader::kTypePredicted);
  return true;
}

}  // namespace ornix
