#include "video/video_stats.h"

#include <cinttypes>
#include <cstdio>

namespace ornix {

std::string VideoStatsLine(const VideoStats& s) {
  char line[256];
  std::snprintf(line, sizeof line,
                "T5555v : stats received=%" PRIu64 " delivered=%" PRIu64 " gap-dropped=%" PRIu64
                " garbage-bytes=%" PRIu64 " decoded=%" PRIu64 " shown=%" PRIu64
                " latency-ms=%.1f bad-size=%" PRIu64 " fresh-decoders=%" PRIu64,
                s.Reception.Received, s.Reception.Delivered, s.Reception.GapDropped, s.Reception.GarbageBytes,
                s.Decoded, s.Shown, s.LatencyMedianMs, s.Reception.BadSize, s.FreshDecoders);
  return line;
}

}  // namespace ornix
