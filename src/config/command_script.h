#pragma once
// A command sequence that keeps its gaps on the wire without blocking the window thread: the
// commands go out from ticks of the clock, each once the gap after the previous one has passed.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/command_sender.h"
#include "base/tick_service.h"

namespace ornix {

// Which of the two sends of `CommandSender` a command goes through.
enum class SendKind { Config, Plain };

// One step: a command, an action (such as asking for a fresh dump) or nothing but a wait, then a
// gap before the next step.
struct ScriptStep {
  std::string command;  // none for an action or a wait
  SendKind kind = SendKind::Config;
  std::function<void()> action;  // run instead of a send when set
  uint32_t gapAfterMs = 0;
};

struct CommandScript {
  std::vector<ScriptStep> steps;

  // A command for the configuration send.
  void AddCommand(std::string command, uint32_t gapAfterMs = 0);
  void AddPlainCommand(std::string command, uint32_t gapAfterMs = 0);
  void AddAction(std::function<void()> action);
  void AddWait(uint32_t ms);
};

// Runs scripts one after the other, in the order they were given: a script given while another
// runs waits for it, so two sequences never interleave their commands.
class CommandScriptRunner final : public TickService {
 public:
  CommandScriptRunner(const Clock& clock, CommandSender& sender) : clock_(clock), sender_(sender) {}

  // Starts the script at the next tick when nothing runs, otherwise after the scripts before it.
  void Run(CommandScript script);
  // Drops every step not yet carried out.
  void Clear() { pending_.clear(); }

  // Carries out every step that is due. Returns the milliseconds until the next step is due, or
  // nothing once every script has run.
  std::optional<uint32_t> Service() override;

  bool Busy() const { return !pending_.empty(); }

 private:
  void Send(const ScriptStep& step);

  const Clock& clock_;
  CommandSender& sender_;
  std::deque<ScriptStep> pending_;
  uint32_t lastStepTick_ = 0;
  uint32_t gapAfterLast_ = 0;  // the gap that the last step carried out asks for
};

}  // namespace ornix
