/*
 * Builds the once-a-second statistics line from a VideoStats, writing its counts and the latency
 * median as key=value pairs in one fixed order.
 */
#include "video/video_stats.h"

#include <cinttypes>
#include <cstdio>

namespace ornix {

std::string VideoStatsLine(const VideoStats& s) {
  char line[256];
  // snprintf cuts a line longer than the 256-byte buffer and always ends it with a terminator, so
  // the returned string holds at most 255 characters.
  std::snprintf(line, sizeof line,
                "T5555v : stats received=%" PRIu64 " delivered=%" PRIu64 " gap-dropped=%" PRIu64
                " garbage-bytes=%" PRIu64 " decoded=%" PRIu64 " shown=%" PRIu64
                " latency-ms=%.1f bad-size=%" PRIu64 " fresh-decoders=%" PRIu64,
                s.reception.received, s.reception.delivered, s.reception.gapDropped, s.reception.garbageBytes,
                s.decoded, s.shown, s.latencyMedianMs, s.reception.badSize, s.freshDecoders);
  return line;
}

}  // namespace ornix
