#include "config/command_script_timer.h"

namespace ornix {

CommandScriptTimer::CommandScriptTimer(const Clock& clock, CommandSender& sender, QObject* parent)
    : QObject(parent), runner_(clock, sender) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);  // the gaps are short: on time, not batched with other timers
  connect(&timer_, &QTimer::timeout, this, &CommandScriptTimer::Pump);
}

void CommandScriptTimer::Run(CommandScript script) {
  runner_.Run(std::move(script));
  if (!timer_.isActive()) Pump();
}

void CommandScriptTimer::Pump() {
  if (const auto nextInMs = runner_.Tick()) timer_.start(static_cast<int>(*nextInMs));
}

}  // namespace ornix
