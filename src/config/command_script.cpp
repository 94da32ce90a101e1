/*
 * Builds scripts as lists of steps and runs them from clock ticks. Run appends the steps to one
 * queue and asks for a tick. Each Service call carries out every step whose preceding gap has
 * passed, and returns the wait until the next one.
 */
#include "config/command_script.h"

namespace ornix {

void CommandScript::AddCommand(std::string command, uint32_t gapAfterMs) {
  steps.push_back({std::move(command), SendKind::Config, nullptr, gapAfterMs});
}

void CommandScript::AddPlainCommand(std::string command, uint32_t gapAfterMs) {
  steps.push_back({std::move(command), SendKind::Plain, nullptr, gapAfterMs});
}

void CommandScript::AddAction(std::function<void()> action) {
  // An action has no gap of its own, so the step after it is due at once.
  steps.push_back({{}, SendKind::Config, std::move(action), 0});
}

void CommandScript::AddWait(uint32_t ms) { steps.push_back({{}, SendKind::Config, nullptr, ms}); }

void CommandScriptRunner::Run(CommandScript script) {
  for (ScriptStep& step : script.steps) pending_.push_back(std::move(step));
  NotifyScheduleChanged();
}

std::optional<uint32_t> CommandScriptRunner::Service() {
  while (!pending_.empty()) {
    const uint32_t now = clock_.TickCount();
    const uint32_t waited = TicksSince(now, lastStepTick_);
    // The gap counts from when the last step ran: a step with a 50 ms gap run at tick 1000 makes a
    // call at 1030 return 20. The fields start at 0, so the first step is due at once.
    if (waited < gapAfterLast_) return gapAfterLast_ - waited;
    ScriptStep step = std::move(pending_.front());
    pending_.pop_front();
    lastStepTick_ = now;
    gapAfterLast_ = step.gapAfterMs;
    // The action may give this runner a new script (a refresh that sends): it is appended.
    if (step.action) {
      step.action();
    } else if (!step.command.empty()) {  // a wait has none: its gap is all it does
      Send(step);
    }
  }
  return std::nullopt;
}

void CommandScriptRunner::Send(const ScriptStep& step) {
  if (step.kind == SendKind::Plain) {
    sender_.SendCmd(step.command);
  } else {
    sender_.SendConfigCmd(step.command);
  }
}

}  // namespace ornix
