#pragma once
// Drives a CommandScriptRunner from the window thread's event loop: a single-shot timer wakes it
// when its next step is due, so the window keeps running through the gaps.

#include <QObject>
#include <QTimer>

#include "config/command_script.h"

namespace ornix {

class CommandScriptTimer : public QObject {
  Q_OBJECT
 public:
  CommandScriptTimer(const Clock& clock, CommandSender& sender, QObject* parent = nullptr);

  // Starts the script at once when nothing runs, otherwise after the scripts before it.
  void Run(CommandScript script);
  bool Busy() const { return runner_.Busy(); }

 private:
  void Pump();

  CommandScriptRunner runner_;
  QTimer timer_;
};

}  // namespace ornix
