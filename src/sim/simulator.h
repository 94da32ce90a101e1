#pragma once
// The drone simulator: answers the drone's four ports on one address like a real drone, for
// flying without a drone, for integration tests and for benchmarks and fault tests.
//
//   Simulator sim(options);
//   if (!sim.Start(&error)) ...;   // binds the ports, starts the simulator's threads
//   ...
//   sim.Stop();                    // prompt; every thread ended when it returns

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ornix::sim {

struct SimOptions {
  std::string address = "127.0.0.1";
  std::string traceFile;            // JSON Lines trace, empty for none
  std::vector<std::string> faults;  // "name" or "name=value", see the help text
  uint32_t seed = 1;                // random faults repeat for a given seed
  std::string videoFile;            // captured stream to replay instead of the test picture
  std::string replayFile;           // flight log whose telemetry (and recorded video) the drone sends
};

struct SimCommandLine {
  SimOptions options;
  bool help = false;
  std::string error;  // not empty: print it and exit with status 2
};

// Reads ornix-sim's command line.
SimCommandLine ParseSimOptions(int argc, const char* const* argv);
std::string SimUsage();

class Simulator {
 public:
  explicit Simulator(SimOptions options);
  ~Simulator();  // stops
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Binds UDP 5556 and 5554 and TCP 5559 and 5555 and starts serving; false with a message when a
  // port is taken, the address or a fault is bad or the trace cannot be written.
  bool Start(std::string* error);
  void Stop();
  bool running() const;
  const SimOptions& options() const { return options_; }
  // What Start left out and why (a flight's recording that cannot be read).
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  struct Running;
  SimOptions options_;
  std::vector<std::string> warnings_;
  std::unique_ptr<Running> running_;
};

}  // namespace ornix::sim
