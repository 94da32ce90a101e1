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
      : Window(window), OnEvent(std::move(onEvent)), Sink(std::move(output)) {}

  WindowDispatcher& Window;
  const SocketEventHandler OnEvent;
  std::unique_ptr<ReceiverCore> Core;  // made when receiving starts, from the address then set

  // Reception thread only.
  FrameAssembler Assembler;
  std::unique_ptr<uint8_t[]> ReceiveBuffer{new uint8_t[kReadSize]};
  FrameAssembler::FrameCallback OnFrame;
  bool Ended = false;

  FrameGate Gate;

  // Held around every delivery; Stop takes it to clear Sink, so once Stop has returned no
  // delivery is running and none will start.
  std::mutex DeliveryLock;
  std::shared_ptr<FrameSink> Sink;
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
  if (state_->Core) return false;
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
  if (s.Core || stopped_) return;
  s.Core = std::make_unique<ReceiverCore>(host_, port_, s.Window, s.OnEvent);
  s.OnFrame = [&s](const Frame& frame) { s.Ended = s.Ended || !OnFrame(s, frame); };
  StartDetachedThread(kThreadName, [state = state_] { RunThread(*state); });
}

void VideoReceiver::Stop() {
  State& s = *state_;
  stopped_ = true;
  if (s.Core) s.Core->Cancel();
  std::lock_guard lock(s.DeliveryLock);
  s.Sink.reset();
}

VideoFormat VideoReceiver::Format() const { return state_->Gate.Format(); }

VideoReceptionCounts VideoReceiver::Counts() const { return state_->Gate.Counts(); }

void VideoReceiver::RunThread(State& s) {
  ReceiverCore& core = *s.Core;
  for (;;) {
    if (!core.Pause(kRetryPause) || !core.Hand(SOCK_CONNECTING)) return;
    const int fd = core.Connect(SOCK_STREAM);
    if (fd < 0) continue;
    if (!core.Hand(SOCK_CONNECTED)) return;
    const bool goOn = ReadFrames(s, fd);
    // The next connection starts a new stream: a frame cut off here must not be completed with
    // bytes of another stream.
    s.Assembler.DiscardPartial();
    s.Gate.SetGarbageBytes(s.Assembler.GarbageBytes());
    if (!goOn || !core.Hand(SOCK_DISCONNECTED)) return;
    core.CloseSocket(true);
  }
}

// Reads until the peer closes or the socket breaks (true), or until the receiver stops (false).
bool VideoReceiver::ReadFrames(State& s, int fd) {
  for (;;) {
    const long n = ReceiveChunk(fd, s.ReceiveBuffer.get(), kReadSize);
    if (n <= 0) return true;
    s.Assembler.Feed(s.ReceiveBuffer.get(), static_cast<size_t>(n), SteadyNowNs(), s.OnFrame);
    s.Gate.SetGarbageBytes(s.Assembler.GarbageBytes());
    if (s.Ended) return false;
  }
}

// False once the receiver has stopped.
bool VideoReceiver::OnFrame(State& s, const Frame& frame) {
  if (s.Ended) return false;
  const FrameGate::Decision decision = s.Gate.Admit(frame.header);
  // The window completes the pipeline while this thread waits, so the first frame already finds
  // it ready for the stream's format.
  if (decision.formatLearnt && !s.Core->Hand(SOCK_DATA)) return false;
  if (!decision.deliver) return true;
  std::lock_guard lock(s.DeliveryLock);
  if (!s.Sink) return false;
  s.Sink->DeliverFrame(frame.payload, frame.length, frame.arrivalNs,
                       frame.header.frameType != FrameHeader::kTypePredicted);
  return true;
}

}  // namespace ornix
