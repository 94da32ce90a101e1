#pragma once
// What a receiver's thread shares with the window thread, and the steps every receive loop is
// made of: the pause between attempts, the hand-over of an event, the life of the socket.

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "base/socket_event.h"
#include "base/window_dispatcher.h"

namespace ornix {

// Owned jointly (shared_ptr) by the receiver object and its thread, so the thread may outlive the
// object. The object cancels it on destruction and never waits for the thread: the thread may be
// blocked in a hand-over that only the window thread, the one destroying the object, can finish.
class ReceiverCore {
 public:
  ReceiverCore(const std::string& host, uint16_t port, WindowDispatcher& window, SocketEventHandler handler);
  ~ReceiverCore();
  ReceiverCore(const ReceiverCore&) = delete;
  ReceiverCore& operator=(const ReceiverCore&) = delete;

  // Window thread. From now on no event reaches the handler, no new socket is made and nothing is
  // sent; the current socket is shut down so that a blocked connect or receive returns.
  void Cancel();

  bool Cancelled() const { return cancelled_; }
  // Receiver thread. Waits `duration` unless cancelled first; false once cancelled.
  bool Pause(std::chrono::milliseconds duration);
  // Receiver thread. Hands `event` to the window thread and waits until it has been handled or
  // dropped; false once cancelled (the thread then ends).
  bool Hand(SocketEvent event);
  // Receiver thread. A new blocking socket of `type` (SOCK_STREAM or SOCK_DGRAM) connected to
  // host:port, or -1 when that failed or the receiver was cancelled.
  int Connect(int type);
  // Receiver thread. Sends the bytes on the current socket unless cancelled.
  void SendUnlessCancelled(const void* bytes, size_t length, int flags);
  // Receiver thread. Closes the current socket (shutting it down first when asked).
  void CloseSocket(bool shutdownFirst);

 private:
  int StartConnect(int type);
  bool FinishConnect(int fd);

  sockaddr_in address_{};
  bool addressValid_ = false;
  WindowDispatcher& window_;
  const SocketEventHandler handler_;

  // The socket number is only created, shut down and closed under the lock, so the window thread
  // never shuts down a number the system has already handed to someone else.
  std::mutex mutex_;
  std::condition_variable wake_;
  int fd_ = -1;
  std::atomic<bool> cancelled_{false};
};

// Receiver thread. One receive into `buffer` with `flags`, retried when a signal interrupts it: the
// number of bytes, or 0 / -1 when the peer closed, the socket was shut down or failed.
long ReceiveChunk(int fd, void* buffer, size_t size, int flags = 0);

// Runs `body` on a detached thread called `name` (at most 15 characters, shown by debuggers and
// in /proc). When the system refuses a new thread the receiver stays silent until it is replaced,
// like one whose socket layer failed to start.
void StartDetachedThread(const char* name, std::function<void()> body);

}  // namespace ornix
