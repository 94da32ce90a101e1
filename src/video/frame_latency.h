#pragma once
// Arrival-to-screen times of video frames: the figure the stats line and the benchmarks show.

#include <cstdint>
#include <deque>
#include <vector>

namespace ornix {

// Nanoseconds of the steady clock; frames carry the moment their last byte was read.
int64_t SteadyNowNs();

// The p-th percentile (0..100) of `samples` by nearest rank; 0 for no samples. Sorts a copy.
double Percentile(std::vector<double> samples, double p);

// Latencies of the frames painted during the last second.
class FrameLatency {
 public:
  void Add(int64_t paintedNs, int64_t arrivalNs);
  // Median in milliseconds of the frames painted in the second before `nowNs`; 0 when none.
  double MedianMs(int64_t nowNs);

 private:
  void Forget(int64_t nowNs);
  struct Sample {
    int64_t paintedNs;
    double latencyMs;
  };
  std::deque<Sample> samples_;
};

}  // namespace ornix
