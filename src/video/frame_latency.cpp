/*
 * Keeps one second of arrival-to-paint latencies in a deque. Add and MedianMs first drop the front
 * samples painted more than kWindowNs before their time, which assumes paint times are added in
 * order. The median is then taken by nearest rank over a copy.
 */
#include "video/frame_latency.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ornix {

namespace {
constexpr int64_t kWindowNs = 1'000'000'000;
}

int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  // Five samples at p = 50 give rank ceil(2.5) = 3, so index 2, the third smallest; p = 0 gives
  // rank 0 and index 0.
  const double rank = std::ceil(p / 100.0 * static_cast<double>(samples.size()));
  const size_t index = rank < 1 ? 0 : std::min(samples.size() - 1, static_cast<size_t>(rank) - 1);
  return samples[index];
}

void FrameLatency::Add(int64_t paintedNs, int64_t arrivalNs) {
  Forget(paintedNs);
  samples_.push_back({paintedNs, static_cast<double>(paintedNs - arrivalNs) / 1e6});
}

double FrameLatency::MedianMs(int64_t nowNs) {
  Forget(nowNs);
  std::vector<double> latencies;
  latencies.reserve(samples_.size());
  for (const Sample& sample : samples_) latencies.push_back(sample.latencyMs);
  return Percentile(std::move(latencies), 50);
}

void FrameLatency::Forget(int64_t nowNs) {
  while (!samples_.empty() && nowNs - samples_.front().paintedNs > kWindowNs) samples_.pop_front();
}

}  // namespace ornix
