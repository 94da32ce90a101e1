#pragma once
// The hand-over from a background thread to the window thread.

#include <functional>

namespace ornix {

// Runs `handler` on the window thread and returns only when it has run (or has been dropped
// because the window thread is shutting down). Receivers use it for every event, so the buffer
// they hand over stays stable while the window thread reads it: no lock is needed for it.
class WindowDispatcher {
 public:
  virtual ~WindowDispatcher() = default;
  virtual void SendAndWait(std::function<void()> handler) = 0;
};

}  // namespace ornix
