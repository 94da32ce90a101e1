#pragma once
// The once-a-second video statistics line of the debug log, read by pilots and tests.

#include <cstdint>
#include <string>

#include "video/frame_gate.h"

namespace ornix {

// Counts since the current source started, and the median latency of the last second.
struct VideoStats {
  VideoReceptionCounts reception;  // frames cut from the stream, passed on, dropped; garbage bytes
  uint64_t delivered = 0;          // frames pushed into the pipeline
  uint64_t decoded = 0;            // pictures out of its decoder
  uint64_t shown = 0;              // pictures painted
  double latencyMedianMs = 0;      // frame's last byte read to painted
  uint64_t freshDecoders = 0;      // decoders replaced because they held pictures back
};

// "T5555v : stats received=N delivered=N gap-dropped=N garbage-bytes=N decoded=N shown=N latency-ms=X
// bad-size=N fresh-decoders=N" (one line)
std::string VideoStatsLine(const VideoStats& stats);

}  // namespace ornix
