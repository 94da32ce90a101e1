#include "link/udp_rec_socket.h"

#include <sys/socket.h>

#include <cerrno>

#include "link/receiver_thread.h"

namespace ornix {
namespace {
constexpr std::chrono::milliseconds kRetryPause{100};
constexpr uint8_t kWakeUp = 1;
}  // namespace

struct TMyUDPSocket::State : ReceiverCore {
  using ReceiverCore::ReceiverCore;
  uint8_t Buffer[kBufferSize];
  std::vector<uint8_t> Stream;
};

TMyUDPSocket::TMyUDPSocket(std::string host, uint16_t port, WindowDispatcher& window,
                           SocketEventHandler handler)
    : Host(std::move(host)),
      Port(port),
      state_(std::make_shared<State>(Host, Port, window, std::move(handler))) {
  StartDetachedThread(kThreadName, [state = state_] { RunThread(*state); });
}

TMyUDPSocket::~TMyUDPSocket() { state_->Cancel(); }

const std::vector<uint8_t>& TMyUDPSocket::Stream() const { return state_->Stream; }

void TMyUDPSocket::RunThread(State& s) {
  for (;;) {
    if (!s.Pause(kRetryPause) || !s.Hand(SOCK_CONNECTING)) return;
    // A UDP connect only fixes the peer, so it succeeds without a drone.
    const int fd = s.Connect(SOCK_DGRAM);
    if (fd < 0) continue;
    if (!s.Hand(SOCK_CONNECTED)) return;
    s.SendUnlessCancelled(&kWakeUp, sizeof kWakeUp, MSG_DONTROUTE);
    for (;;) {
      // MSG_TRUNC reports a datagram's full length: one longer than the buffer is skipped rather
      // than handed over cut short, which would look like a whole datagram to the decoder.
      const long n = ReceiveChunk(fd, s.Buffer, sizeof s.Buffer, MSG_TRUNC);
      // A refused wake-up (no one at the port yet) is no broken link: the receiver waits for
      // telemetry as it does for a drone that stays silent, until the supervisor replaces it with
      // a new wake-up. Starting over at once would spin through sockets and hand-overs ten times
      // a second for as long as no drone answers.
      if (n < 0 && errno == ECONNREFUSED) continue;
      if (n < 0) break;
      // An empty datagram is still a datagram: UDP has no end of connection to signal. The zero
      // that a socket shut down by cancellation returns is told apart by the cancellation.
      if (n == 0 && s.Cancelled()) return;
      if (n == 0) continue;
      if (static_cast<size_t>(n) > sizeof s.Buffer) continue;
      s.Stream.assign(s.Buffer, s.Buffer + n);
      if (!s.Hand(SOCK_DATA)) return;
    }
    if (!s.Hand(SOCK_DISCONNECTED)) return;
    s.CloseSocket(false);
  }
}

}  // namespace ornix
