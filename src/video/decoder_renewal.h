#pragma once
// A fresh decoder at the next key frame when the running one holds pictures back (see
// DecoderLagMonitor). A decoder that has learnt a reordering delay keeps it for its whole life;
// only a new one, started on a key frame, shows each picture as soon as it is decoded again.

#include <atomic>
#include <cstdint>
#include <memory>

#include "video/decoder_lag.h"

typedef struct _GstElement GstElement;

namespace ornix {

class DecoderRenewal {
 public:
  // `bin` holds `source`, `decoder` and `next`, linked in that order; the renewal watches the
  // frames that leave `source` and swaps the decoder there. Held by the probe it installs, which
  // lives as long as the source.
  static std::shared_ptr<DecoderRenewal> Watch(GstElement* bin, GstElement* source, GstElement* decoder,
                                               GstElement* next);

  // Streaming thread: a picture came out of the decoder; `arrivalNs` is its frame's.
  void PictureOut(int64_t arrivalNs) { monitor_.PictureOut(arrivalNs); }
  // Any thread: decoders replaced so far.
  uint64_t Renewals() const { return renewals_; }

  // Use Watch.
  DecoderRenewal(GstElement* bin, GstElement* source, GstElement* decoder, GstElement* next)
      : bin_(bin), source_(source), decoder_(decoder), next_(next) {}

 private:
  // Streaming thread: each frame on its way into the decoder.
  void FrameIn(int64_t arrivalNs, bool keyFrame);
  void Renew();

  // Held by the bin: the renewal never outlives the streaming that calls it.
  GstElement* const bin_;
  GstElement* const source_;
  GstElement* decoder_;
  GstElement* const next_;
  DecoderLagMonitor monitor_;  // streaming thread only
  std::atomic<uint64_t> renewals_{0};
};

}  // namespace ornix
