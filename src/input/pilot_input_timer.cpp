#include "input/pilot_input_timer.h"

namespace ornix {

PilotInputTimer::PilotInputTimer(PilotInput& input, QObject* parent) : QObject(parent), input_(input) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &PilotInputTimer::Run);
  // A tick scheduled earlier than the timer's (a pad button went down) moves the timer; it runs
  // from the event loop, never inside the input's own handlers.
  input_.ScheduleChanged = [this] { timer_.start(static_cast<int>(input_.MsUntilNextTick())); };
  Run();
}

PilotInputTimer::~PilotInputTimer() { input_.ScheduleChanged = nullptr; }

void PilotInputTimer::Run() { timer_.start(static_cast<int>(input_.Service())); }

}  // namespace ornix
