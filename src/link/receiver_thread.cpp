#include "link/receiver_thread.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace ornix {

ReceiverCore::ReceiverCore(const std::string& host, uint16_t port, WindowDispatcher& window,
                           SocketEventHandler handler)
    : window_(window), handler_(std::move(handler)) {
  address_.sin_family = AF_INET;
  address_.sin_port = htons(port);
  // A host that is not an IPv4 address makes every attempt fail, and the thread keeps retrying.
  addressValid_ = inet_pton(AF_INET, host.c_str(), &address_.sin_addr) == 1;
}

ReceiverCore::~ReceiverCore() {
  // The last owner is the only user left, so the number is still ours.
  if (fd_ >= 0) ::close(fd_);
}

void ReceiverCore::Cancel() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
  }
  wake_.notify_all();
}

bool ReceiverCore::Pause(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, duration, [this] { return cancelled_.load(); });
}

bool ReceiverCore::Hand(SocketEvent event) {
  if (cancelled_) return false;
  // The closure runs on the window thread while this thread waits in SendAndWait (or is destroyed
  // unrun), so `this` is alive. The receiver may have been destroyed while the hand-over was
  // queued: then the event is dropped, so no handler ever hears from a destroyed receiver.
  window_.SendAndWait([this, event] {
    if (!cancelled_) handler_(event);
  });
  return !cancelled_;
}

int ReceiverCore::Connect(int type) {
  const int fd = StartConnect(type);
  if (fd < 0) return -1;
  if (FinishConnect(fd)) return fd;
  CloseSocket(false);
  return -1;
}

int ReceiverCore::StartConnect(int type) {
  std::lock_guard lock(mutex_);
  if (cancelled_ || !addressValid_) return -1;
  // Non-blocking only while connecting: the attempt starts under the lock, so a cancellation either
  // comes first (nothing is attempted) or finds the socket and shuts it down, which ends the wait.
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0 &&
      errno != EINPROGRESS) {
    ::close(fd);
    return -1;
  }
  fd_ = fd;
  return fd;
}

bool ReceiverCore::FinishConnect(int fd) {
  pollfd p{fd, POLLOUT, 0};
  while (::poll(&p, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return false;
  if (cancelled_) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

void ReceiverCore::SendUnlessCancelled(const void* bytes, size_t length, int flags) {
  std::lock_guard lock(mutex_);
  if (cancelled_ || fd_ < 0) return;
  [[maybe_unused]] const ssize_t sent = ::send(fd_, bytes, length, flags | MSG_NOSIGNAL | MSG_DONTWAIT);
}

void ReceiverCore::CloseSocket(bool shutdownFirst) {
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return;
  if (shutdownFirst) ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
  fd_ = -1;
}

long ReceiveChunk(int fd, void* buffer, size_t size, int flags) {
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, size, flags);
    if (n >= 0 || errno != EINTR) return n;
  }
}

void StartDetachedThread(const char* name, std::function<void()> body) {
  try {
    // Named by itself: naming another thread goes through a file in /proc, three system calls on
    // the calling (window) thread for every receiver started.
    std::thread([name, body = std::move(body)] {
      ::pthread_setname_np(::pthread_self(), name);
      body();
    }).detach();
  } catch (const std::system_error&) {
  }
}

}  // namespace ornix
