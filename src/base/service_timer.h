#pragma once
// Wakes a core service from the window thread's event loop: one precise single-shot timer, set
// each time for the tick the service asks for next, so the window keeps running in between.

#include <QObject>
#include <QTimer>

#include "base/tick_service.h"

namespace ornix {

class ServiceTimer final : public QObject {
  Q_OBJECT
 public:
  // Runs the service once at once, then whenever it asks.
  explicit ServiceTimer(TickService& service, QObject* parent = nullptr);
  ~ServiceTimer() override;

  // Wakes the service no more (the window is closing).
  void Stop();
  const QTimer& Timer() const { return timer_; }

 private:
  void Run();

  TickService& service_;
  QTimer timer_;
};

}  // namespace ornix
