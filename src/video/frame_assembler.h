#pragma once
// Cuts the drone's video byte stream into frames. Each frame is a "PaVE" header followed by its
// payload; the stream is TCP, so reads split and merge frames at arbitrary points.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace ornix {

// The fields of a frame header that reception uses. Multi-byte fields are little-endian.
struct FrameHeader {
  static constexpr size_t kMinSize = 64;   // the oldest header layout
  static constexpr size_t kMaxSize = 256;  // far beyond any layout seen; larger is garbage
  static constexpr size_t kSizeFieldsEnd = 12;
  static constexpr uint8_t kCodecMpeg4 = 3;
  static constexpr uint8_t kTypePredicted = 3;

  uint8_t version = 0;       // offset 4
  uint8_t codec = 0;         // offset 5: 3 MPEG-4 part 2, anything else H.264
  uint16_t headerSize = 0;   // offset 6: bytes from the signature to the first payload byte
  uint32_t payloadSize = 0;  // offset 8
  uint16_t width = 0;        // offset 16: shown picture width
  uint16_t height = 0;       // offset 18
  uint32_t frameNumber = 0;  // offset 20
  uint32_t timestampMs = 0;  // offset 24: the drone's clock
  uint8_t frameType = 0;     // offset 30: 3 = predicted from the previous frame

  // Reads the fields from at least kMinSize bytes that begin with the signature.
  static FrameHeader Parse(const uint8_t* bytes);
};

// One complete frame. `payload` is valid only during the callback that receives it.
struct Frame {
  FrameHeader header;
  const uint8_t* payload = nullptr;
  size_t length = 0;      // == header.payloadSize
  int64_t arrivalNs = 0;  // the caller's time of the read that brought the frame's last byte
};

// Framing rules, all decided from the bytes of the stream alone, never from where reads fall:
// - A frame starts where its four-byte signature is. Bytes where a header is due that do not
//   start with the signature are skipped up to the next signature (resynchronisation).
// - A header whose header size is outside 64..256 or whose payload size is 0 or above 1 MiB is
//   not a header: its first byte is skipped and the search goes on from the next byte.
// - A frame is complete when its declared payload has arrived. If a frame header lies inside
//   that payload, the declared size ran past the frame's real end (a corrupted size field, or
//   bytes lost): the frame is dropped as garbage and framing resumes at the header found, so the
//   frames that follow are kept. Inside a payload a header counts when its signature and size
//   fields are plausible; in the last 11 bytes, where the size fields would lie beyond the
//   frame, the signature alone counts. Delivering a frame never waits for bytes after it: that
//   would hold every frame back by one frame time. For the same reason a frame whose declared
//   size falls short of its real end is delivered as declared; its remaining bytes are then
//   skipped up to the next signature.
// - A frame that never completes (the stream ends or breaks first) is never delivered.
// Bytes that end up in no delivered frame are counted as garbage.
class FrameAssembler {
 public:
  static constexpr size_t kMaxPayloadSize = size_t{1} << 20;
  // One buffer holds the frame being assembled: the largest header plus the largest payload.
  static constexpr size_t kBufferSize = FrameHeader::kMaxSize + kMaxPayloadSize;

  using FrameCallback = std::function<void(const Frame&)>;

  FrameAssembler();

  // Takes the next `n` bytes of the stream and calls `onFrame` for each frame they complete, in
  // order. `arrivalNs` is stamped on those frames. `onFrame` must not call Feed.
  void Feed(const uint8_t* data, size_t n, int64_t arrivalNs, const FrameCallback& onFrame);

  // Forgets the bytes of an unfinished frame (counted as garbage): the next byte fed is read as
  // the start of a new stream, as after a reconnection.
  void DiscardPartial();

  uint64_t GarbageBytes() const { return garbage_; }
  // Bytes held for a frame not yet complete.
  size_t PendingBytes() const { return end_ - begin_; }

 private:
  void Parse(int64_t arrivalNs, const FrameCallback& onFrame);
  bool SeekSignature();
  bool FindHeaderInPayload(size_t frameEnd, size_t& found);
  void Skip(size_t n);

  std::unique_ptr<uint8_t[]> buffer_;
  size_t begin_ = 0;      // first byte not yet framed or skipped
  size_t end_ = 0;        // one past the last byte fed
  bool inFrame_ = false;  // a plausible header is at begin_ and `header_` holds it
  FrameHeader header_;
  size_t scanned_ = 0;  // payload bytes (from begin_ + header size) already searched for a header
  uint64_t garbage_ = 0;
};

}  // namespace ornix
