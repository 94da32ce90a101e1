#pragma once
// Compresses the test picture the way the drone's camera stream is compressed: H.264 byte stream
// or MPEG-4 part 2, 30 frames per second, a key frame every 15, no B-frames, headers in band.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ornix::sim {

// The live stream that a `video:video_codec` value gives.
struct VideoFormat {
  bool h264 = true;
  int width = 640, height = 360;
  uint8_t paveCodec = 4;  // the codec byte of the frame header
};
VideoFormat FormatForCodec(int videoCodec);

struct EncodedFrame {
  std::string bytes;
  bool keyFrame = false;
};

class VideoEncoder {
 public:
  static constexpr int kFramesPerSecond = 30;
  static constexpr int kKeyFrameInterval = 15;

  // Nothing with a message when the encoder elements are missing.
  static std::unique_ptr<VideoEncoder> Create(const VideoFormat& format, int bitrateKbps, std::string* error);
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // Encodes one I420 picture of the format's size; nothing when the encoder failed.
  std::optional<EncodedFrame> Encode(const std::vector<uint8_t>& i420);
  const VideoFormat& format() const { return format_; }

 private:
  struct Pipeline;
  VideoEncoder(const VideoFormat& format, std::unique_ptr<Pipeline> pipeline);
  VideoFormat format_;
  std::unique_ptr<Pipeline> pipeline_;
  uint64_t frameIndex_ = 0;
};

}  // namespace ornix::sim
