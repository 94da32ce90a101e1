/*
 * Keeps a TCP connection to the configuration port on a detached thread that connects, hands each
 * received chunk to the window thread through the shared State, and connects again after every
 * close or failed connect.
 */
#include "link/tcp_socket.h"

#include <sys/socket.h>

#include <atomic>

#include "link/receiver_thread.h"

namespace ornix {
namespace {
constexpr std::chrono::milliseconds kRetryPause{100};
}  // namespace

struct TMyTCPSocket::State : ReceiverCore {
  using ReceiverCore::ReceiverCore;
  char Buffer[kBufferSize];
  std::string Text;
  std::atomic<bool> Connected{false};
};

TMyTCPSocket::TMyTCPSocket(std::string host, uint16_t port, WindowDispatcher& window,
                           SocketEventHandler handler)
    : Host(std::move(host)),
      Port(port),
      state_(std::make_shared<State>(Host, Port, window, std::move(handler))) {
  // The thread captures its own shared_ptr copy, so State lives on while the thread still runs
  // after this object is gone.
  StartDetachedThread(kThreadName, [state = state_] { RunThread(*state); });
}

TMyTCPSocket::~TMyTCPSocket() { state_->Cancel(); }

const std::string& TMyTCPSocket::Text() const { return state_->Text; }

bool TMyTCPSocket::Connected() const { return state_->Connected; }

void TMyTCPSocket::RunThread(State& s) {
  for (;;) {
    s.Connected = false;
    if (!s.Pause(kRetryPause) || !s.Hand(SOCK_CONNECTING)) return;
    const int fd = s.Connect(SOCK_STREAM);
    if (fd < 0) continue;
    if (!s.Hand(SOCK_CONNECTED)) return;
    s.Connected = true;
    for (;;) {
      const long n = ReceiveChunk(fd, s.Buffer, sizeof s.Buffer);
      if (n <= 0) break;
      // Text holds only the latest chunk; the window thread reads it during the hand-over while
      // this thread waits.
      s.Text.assign(s.Buffer, static_cast<size_t>(n));
      if (!s.Hand(SOCK_DATA)) return;
    }
    if (!s.Hand(SOCK_DISCONNECTED)) return;
    s.CloseSocket(true);
  }
}

}  // namespace ornix
