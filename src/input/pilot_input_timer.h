#pragma once
// Runs pilot input's ticks on the window thread: one precise single-shot timer, set each time
// for the next tick that falls due, so the program sleeps between ticks.

#include <QObject>
#include <QTimer>

#include "input/pilot_input.h"

namespace ornix {

class PilotInputTimer final : public QObject {
  Q_OBJECT
 public:
  PilotInputTimer(PilotInput& input, QObject* parent = nullptr);
  ~PilotInputTimer() override;

 private:
  void Run();

  PilotInput& input_;
  QTimer timer_;
};

}  // namespace ornix
