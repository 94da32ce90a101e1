// ornix-sim's command line.
#include <netinet/in.h>

#include <charconv>
#include <optional>
#include <string_view>

#include "sim/fault_plan.h"
#include "sim/sim_sockets.h"
#include "sim/simulator.h"

namespace ornix::sim {

std::string SimUsage() {
  return std::string(
             "Usage: ornix-sim [OPTION]...\n"
             "A simulated drone: UDP 5556 commands, UDP 5554 telemetry, TCP 5559 configuration,\n"
             "TCP 5555 video, all on one address.\n"
             "  --address A     IPv4 address to answer on (default 127.0.0.1)\n"
             "  --trace FILE    write every event as one JSON object per line\n"
             "  --fault F       inject a fault (repeatable), one of:\n") +
         FaultHelp() +
         "  --seed N        seed of the random faults (default 1)\n"
         "  --video FILE    replay a captured video stream instead of the test picture\n"
         "  --replay FILE   send the telemetry of an ornix-flight flight log, in real time, instead of\n"
         "                  the flight model's (commands are still answered), and the video recorded\n"
         "                  during that flight instead of the test picture, when the log names it\n"
         "  --help          show this text\n"
         "Stops on Ctrl+C or SIGTERM. Bad options exit with status 2.\n";
}

SimCommandLine ParseSimOptions(int argc, const char* const* argv) {
  SimCommandLine result;
  SimOptions& o = result.options;
  const auto fail = [&](std::string message) {
    result.error = "ornix-sim: " + std::move(message);
    return result;
  };
  // Options are read left to right; the first unknown option, missing value or bad value ends
  // parsing with an error, and later options are not looked at.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view inlineValue;
    bool hasInline = false;
    // Only a "--" option is split at its first '=': "--seed=7" becomes "--seed" with the value
    // "7", while "-h=x" stays whole and is reported as unknown.
    if (const size_t eq = arg.find('='); arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInline = true;
    }
    // Without an inline value, the next argument is taken as the value and `i` moves past it, so
    // "--trace --help" writes the trace to a file named "--help".
    const auto value = [&]() -> std::optional<std::string> {
      if (hasInline) return std::string(inlineValue);
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    // Help wins over everything after it, but an error in an earlier option has already returned.
    if (arg == "--help" || arg == "-h") {
      result.help = true;
      return result;
    }
    const bool takesValue = arg == "--address" || arg == "--trace" || arg == "--fault" || arg == "--seed" ||
                            arg == "--video" || arg == "--replay";
    if (!takesValue) return fail("unknown option " + std::string(arg) + " (see --help)");
    const auto v = value();
    if (!v) return fail(std::string(arg) + " needs a value");
    if (arg == "--address") {
      in_addr parsed{};
      // Only checked for its form here; the address is kept as text.
      if (!ParseIPv4(*v, &parsed)) return fail("--address needs a dotted IPv4 address, not \"" + *v + "\"");
      o.address = *v;
    } else if (arg == "--trace") {
      o.traceFile = *v;
    } else if (arg == "--fault") {
      o.faults.push_back(*v);
    } else if (arg == "--seed") {
      // Rejects an empty value, trailing characters such as "12x" and a number too large for the
      // seed's type.
      const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), o.seed);
      if (ec != std::errc() || end != v->data() + v->size() || v->empty())
        return fail("--seed needs an unsigned 32-bit number, not \"" + *v + "\"");
    } else if (arg == "--replay") {
      o.replayFile = *v;
    } else {
      o.videoFile = *v;
    }
  }
  FaultPlan plan;
  std::string error;
  // The plan built here is dropped; the call only makes a bad --fault value fail on the command
  // line with the parser's message.
  if (!ParseFaults(o.faults, &plan, &error)) return fail(error);
  return result;
}

}  // namespace ornix::sim
