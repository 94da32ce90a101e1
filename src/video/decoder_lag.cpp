#include "video/decoder_lag.h"

namespace ornix {

void DecoderLagMonitor::FrameIn(int64_t arrivalNs) {
  if (arrivalNs > lastInNs_) lastInNs_ = arrivalNs;
}

void DecoderLagMonitor::PictureOut(int64_t arrivalNs) {
  // Frames read together share their arrival: only a strictly later frame counts.
  if (arrivalNs < lastInNs_)
    ++behindStreak_;
  else
    behindStreak_ = 0;
}

}  // namespace ornix
