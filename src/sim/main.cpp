// ornix-sim: a simulated drone on the four drone ports, until Ctrl+C or SIGTERM.
#include <pthread.h>

#include <csignal>
#include <cstdio>

#include "sim/simulator.h"

int main(int argc, char** argv) {
  const ornix::sim::SimCommandLine commandLine = ornix::sim::ParseSimOptions(argc, argv);
  if (commandLine.help) {
    std::fputs(ornix::sim::SimUsage().c_str(), stdout);
    return 0;
  }
  if (!commandLine.error.empty()) {
    std::fprintf(stderr, "%s\n", commandLine.error.c_str());
    return 2;
  }

  // The signals are taken by sigwait below, never by a handler in some other thread.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  ornix::sim::Simulator simulator(commandLine.options);
  std::string error;
  if (!simulator.Start(&error)) {
    std::fprintf(stderr, "ornix-sim: %s\n", error.c_str());
    return 2;
  }
  for (const std::string& warning : simulator.warnings())
    std::fprintf(stderr, "ornix-sim: %s\n", warning.c_str());
  std::fprintf(stderr, "ornix-sim: a drone on %s (UDP 5556, 5554; TCP 5559, 5555); Ctrl+C stops it\n",
               commandLine.options.address.c_str());
  int signal = 0;
  sigwait(&stopSignals, &signal);
  simulator.Stop();
  std::fprintf(stderr, "ornix-sim: stopped\n");
  return 0;
}
