#pragma once
// When a recording's frames play: from the first key frame on (a file that starts with a
// predicted frame shows garbage until the next one), each at its arrival time counted from that
// first frame.

#include <cstdint>
#include <optional>

namespace ornix {

class RecordingTimeline {
 public:
  // A muxer's time stamps have millisecond steps: frames closer than that would share one.
  static constexpr int64_t kMinStepNs = 1'000'000;

  // The frame's time stamp in the file, or nothing while no key frame has come yet. Time stamps
  // always grow, by at least kMinStepNs, even when frames arrive together or the clock is odd.
  std::optional<int64_t> Admit(int64_t arrivalNs, bool keyFrame);

 private:
  std::optional<int64_t> startNs_;
  std::optional<int64_t> lastNs_;
};

}  // namespace ornix
