#include "base/service_timer.h"

namespace ornix {

ServiceTimer::ServiceTimer(TickService& service, QObject* parent) : QObject(parent), service_(service) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);  // the gaps are short: on time, not batched with other timers
  connect(&timer_, &QTimer::timeout, this, &ServiceTimer::Run);
  // New work runs from the event loop, never inside the handler that gave it.
  service_.scheduleChanged = [this] { timer_.start(0); };
  Run();
}

ServiceTimer::~ServiceTimer() { Stop(); }

void ServiceTimer::Stop() {
  service_.scheduleChanged = nullptr;
  timer_.stop();
}

void ServiceTimer::Run() {
  if (const auto nextInMs = service_.Service()) {
    timer_.start(static_cast<int>(*nextInMs));
  } else {
    timer_.stop();
  }
}

}  // namespace ornix
