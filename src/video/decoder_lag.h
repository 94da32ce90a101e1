#pragma once
// Tells when the decoder holds pictures back. Decoding a frame takes a few milliseconds and
// frames come tens of milliseconds apart, so a low-delay decoder hands out each picture before
// the next frame goes in. A decoder that has learnt a reordering delay (garbage that looked like
// a stream with reordered frames teaches it one, and it never unlearns it) hands out each
// picture only after one or more later frames went in, and goes on doing so: the picture lags
// by that many frame intervals for as long as the decoder lives.

#include <cstdint>

namespace ornix {

// Called from the thread that feeds the decoder and receives its pictures (one streaming thread).
class DecoderLagMonitor {
 public:
  // Half a second at 30 frames per second: longer than any burst of frames read at once, so a
  // busy moment is not taken for a lasting delay.
  static constexpr int kLaggingPictures = 15;

  // A frame that arrived at `arrivalNs` goes into the decoder.
  void FrameIn(int64_t arrivalNs);
  // A picture comes out of the decoder; `arrivalNs` is its frame's.
  void PictureOut(int64_t arrivalNs);
  // The last kLaggingPictures pictures all came out after a later frame had gone in.
  bool Lagging() const { return behindStreak_ >= kLaggingPictures; }
  // A fresh decoder: nothing is held any more.
  void Restart() { behindStreak_ = 0; }

 private:
  int64_t lastInNs_ = 0;
  int behindStreak_ = 0;
};

}  // namespace ornix
