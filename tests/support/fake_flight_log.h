#pragma once
// The flight log as a test sees it: what was logged, in memory, and the follower it was given.

#include <functional>
#include <string>
#include <vector>

#include "link/flight_log.h"

namespace ornix::testing {

class FakeFlightLog final : public FlightLog {
 public:
  struct Recorded {
    uint32_t now;
    uint32_t ageMs;
    std::string path;
    bool operator==(const Recorded&) const = default;
  };

  bool begun = false;
  int telemetry = 0;  // samples logged
  std::vector<std::string> commands;
  std::vector<Recorded> recordings;
  std::string path;  // what Path() says
  std::function<void(const FlightSample&)> follower;

  void Begin(uint32_t) override { begun = true; }
  void Telemetry(uint32_t, const NavdataState&) override { ++telemetry; }
  void Command(uint32_t, std::string_view line) override { commands.emplace_back(line); }
  void Recording(uint32_t now, uint32_t ageMs, std::string_view path) override {
    recordings.push_back({now, ageMs, std::string(path)});
  }
  const std::string& Path() const override { return path; }
  void Follow(std::function<void(const FlightSample&)> f) override { follower = std::move(f); }
};

}  // namespace ornix::testing
