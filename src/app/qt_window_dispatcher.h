#pragma once
// The hand-over to the window thread, done with Qt's blocking queued calls.

#include <QObject>

#include "base/window_dispatcher.h"

namespace ornix {

// Lives on the window thread. A background thread's SendAndWait queues the handler and blocks
// until the window thread has run it; when the dispatcher is destroyed first, the queued call is
// discarded and the sender is released.
class QtWindowDispatcher final : public QObject, public WindowDispatcher {
  Q_OBJECT
 public:
  using QObject::QObject;
  void SendAndWait(std::function<void()> handler) override;
};

// The dispatcher of the window thread, for the life of the process: a receiver thread may still
// be on its way into SendAndWait after the window that created it has gone.
QtWindowDispatcher& WindowThreadDispatcher();

}  // namespace ornix
