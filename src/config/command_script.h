#pragma once
// A command sequence that keeps its gaps on the wire without blocking the window thread: the
// commands go out from ticks of a timer, each once the gap after the previous one has passed.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "link/command_sender.h"

namespace ornix {

// One step: a command for the configuration send, or an action (such as asking for a fresh
// dump), then a gap before the next step.
struct ScriptStep {
  std::string command;
  std::function<void()> action;  // run instead of a send when set
  uint32_t gapAfterMs = 0;
};

struct CommandScript {
  std::vector<ScriptStep> steps;

  void AddCommand(std::string command, uint32_t gapAfterMs = 0);
  void AddAction(std::function<void()> action);
};

// Runs scripts one after the other, in the order they were given: a script given while another
// runs waits for it, so two sequences never interleave their commands.
class CommandScriptRunner {
 public:
  CommandScriptRunner(const Clock& clock, CommandSender& sender) : clock_(clock), sender_(sender) {}

  void Run(CommandScript script);

  // Carries out every step that is due. Returns the milliseconds until the next step is due, or
  // nothing once every script has run.
  std::optional<uint32_t> Tick();

  bool Busy() const { return !pending_.empty(); }

 private:
  const Clock& clock_;
  CommandSender& sender_;
  std::deque<ScriptStep> pending_;
  uint32_t lastStepTick_ = 0;
  uint32_t gapAfterLast_ = 0;  // the gap that the last step carried out asks for
};

}  // namespace ornix
