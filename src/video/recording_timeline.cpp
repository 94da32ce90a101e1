/*
 * Stamps frames relative to the first key frame and pushes each stamp past the previous one.
 */
#include "video/recording_timeline.h"

#include <algorithm>

namespace ornix {

std::optional<int64_t> RecordingTimeline::Admit(int64_t arrivalNs, bool keyFrame) {
  if (!startNs_) {
    if (!keyFrame) return std::nullopt;
    startNs_ = arrivalNs;
  }
  int64_t timestamp = arrivalNs - *startNs_;
  // Two frames both arriving 40 ms in are stamped 40 and 41 ms.
  if (lastNs_) timestamp = std::max(timestamp, *lastNs_ + kMinStepNs);
  lastNs_ = timestamp;
  return timestamp;
}

}  // namespace ornix
