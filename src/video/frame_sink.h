#pragma once
// The seam between video reception (a byte stream cut into frames) and the media pipeline.

#include <cstddef>
#include <cstdint>

namespace ornix {

// What the first complete frame of a stream says about it; learnt once per source.
struct VideoFormat {
  char FourCC[4] = {'A', 'V', 'C', '1'};  // "AVC1" H.264, "MP4V" MPEG-4 part 2
  int VideoWidth = 1280;
  int VideoHeight = 720;

  bool IsMpeg4() const { return FourCC[0] == 'M'; }
};

// Receives every accepted frame's payload, on the reception thread. The bytes are valid only
// during the call.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void DeliverFrame(const uint8_t* bytes, size_t length) = 0;
};

}  // namespace ornix
