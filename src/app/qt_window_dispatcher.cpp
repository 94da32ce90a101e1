/*
 * Runs each handler on the dispatcher's thread and waits for it, calling it at once on that thread
 * itself.
 */
#include "app/qt_window_dispatcher.h"

#include <QThread>

namespace ornix {

void QtWindowDispatcher::SendAndWait(std::function<void()> handler) {
  // A blocking queued call to one's own thread would deadlock.
  if (QThread::currentThread() == thread()) {
    handler();
    return;
  }
  QMetaObject::invokeMethod(this, std::move(handler), Qt::BlockingQueuedConnection);
}

QtWindowDispatcher& WindowThreadDispatcher() {
  static auto* dispatcher = new QtWindowDispatcher;  // never destroyed, see above
  return *dispatcher;
}

}  // namespace ornix
