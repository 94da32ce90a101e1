#pragma once
// The seam between video reception (a byte stream cut into frames) and the media pipeline.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ornix {

// What the first complete frame of a stream says about it; learnt once per source.
struct VideoFormat {
  char FourCC[4] = {'A', 'V', 'C', '1'};  // "AVC1" H.264, "MP4V" MPEG-4 part 2
  int VideoWidth = 1280;
  int VideoHeight = 720;

  bool IsMpeg4() const { return FourCC[0] == 'M'; }
  // The same size in MPEG-4 part 2.
  VideoFormat AsMpeg4() const {
    VideoFormat mpeg4 = *this;
    std::copy_n("MP4V", sizeof mpeg4.FourCC, mpeg4.FourCC);
    return mpeg4;
  }
};

// Receives every accepted frame's payload, on the reception thread. The bytes are valid only
// during the call. A delivery must never wait for the window thread: stopping reception on the
// window thread waits for a delivery in progress.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void DeliverFrame(const uint8_t* bytes, size_t length) = 0;
  // `arrivalNs`: the steady clock (nanoseconds since its epoch) when the frame's last byte was
  // read. `keyFrame`: the frame does not depend on the one before it (any type but predicted), so
  // a decoder can start on it. Reception calls this one; a sink that measures latency or renews
  // its decoder overrides it.
  virtual void DeliverFrame(const uint8_t* bytes, size_t length, int64_t arrivalNs, bool keyFrame) {
    (void)arrivalNs;
    (void)keyFrame;
    DeliverFrame(bytes, length);
  }
};

}  // namespace ornix
