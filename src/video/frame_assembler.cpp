#include "video/frame_assembler.h"

#include <algorithm>
#include <cstring>

namespace ornix {
namespace {

constexpr uint8_t kSignature[4] = {'P', 'a', 'V', 'E'};

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// `p` holds at least FrameHeader::kSizeFieldsEnd bytes starting with the signature.
bool PlausibleSizes(const uint8_t* p) {
  const uint16_t headerSize = ReadU16(p + 6);
  const uint32_t payloadSize = ReadU32(p + 8);
  return headerSize >= FrameHeader::kMinSize && headerSize <= FrameHeader::kMaxSize && payloadSize > 0 &&
         payloadSize <= FrameAssembler::kMaxPayloadSize;
}

const uint8_t* FindSignature(const uint8_t* from, size_t n) {
  return static_cast<const uint8_t*>(::memmem(from, n, kSignature, sizeof kSignature));
}

}  // namespace

FrameHeader FrameHeader::Parse(const uint8_t* bytes) {
  FrameHeader h;
  h.version = bytes[4];
  h.codec = bytes[5];
  h.headerSize = ReadU16(bytes + 6);
  h.payloadSize = ReadU32(bytes + 8);
  h.width = ReadU16(bytes + 16);
  h.height = ReadU16(bytes + 18);
  h.frameNumber = ReadU32(bytes + 20);
  h.timestampMs = ReadU32(bytes + 24);
  h.frameType = bytes[30];
  return h;
}

// Not zero-filled: only bytes that were fed are ever read.
FrameAssembler::FrameAssembler() : buffer_(new uint8_t[kBufferSize]) {}

void FrameAssembler::Feed(const uint8_t* data, size_t n, int64_t arrivalNs, const FrameCallback& onFrame) {
  while (n > 0) {
    if (begin_ == end_) {
      begin_ = end_ = 0;
    } else if (end_ == kBufferSize) {
      // What is held is less than one frame (Parse leaves no complete frame behind), so moving
      // it to the front always makes room, and it happens at most once per buffer's worth of bytes.
      std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    const size_t take = std::min(n, kBufferSize - end_);
    std::memcpy(buffer_.get() + end_, data, take);
    end_ += take;
    data += take;
    n -= take;
    Parse(arrivalNs, onFrame);
  }
}

void FrameAssembler::DiscardPartial() {
  Skip(end_ - begin_);
  begin_ = end_ = 0;
  inFrame_ = false;
}

void FrameAssembler::Parse(int64_t arrivalNs, const FrameCallback& onFrame) {
  for (;;) {
    if (!inFrame_) {
      if (!SeekSignature() || end_ - begin_ < FrameHeader::kSizeFieldsEnd) return;
      if (!PlausibleSizes(buffer_.get() + begin_)) {
        Skip(1);
        continue;
      }
      if (end_ - begin_ < ReadU16(buffer_.get() + begin_ + 6)) return;
      header_ = FrameHeader::Parse(buffer_.get() + begin_);
      inFrame_ = true;
      scanned_ = 0;
    }
    const size_t payloadStart = begin_ + header_.headerSize;
    const size_t frameEnd = payloadStart + header_.payloadSize;
    size_t found = 0;
    if (FindHeaderInPayload(frameEnd, found)) {
      inFrame_ = false;
      Skip(found - begin_);
      continue;
    }
    if (end_ < frameEnd) return;
    inFrame_ = false;
    onFrame(Frame{header_, buffer_.get() + payloadStart, header_.payloadSize, arrivalNs});
    begin_ = frameEnd;
  }
}

// Moves begin_ to the next signature; false when none is held yet (a tail that may still become
// one is kept).
bool FrameAssembler::SeekSignature() {
  const size_t held = end_ - begin_;
  if (const uint8_t* hit = FindSignature(buffer_.get() + begin_, held)) {
    Skip(static_cast<size_t>(hit - (buffer_.get() + begin_)));
    return true;
  }
  size_t keep = std::min<size_t>(held, sizeof kSignature - 1);
  while (keep > 0 && std::memcmp(buffer_.get() + end_ - keep, kSignature, keep) != 0) --keep;
  Skip(held - keep);
  return false;
}

// Searches the payload bytes held so far for a frame header; only bytes not searched before are
// looked at, so each byte is searched once however the stream is cut.
bool FrameAssembler::FindHeaderInPayload(size_t frameEnd, size_t& found) {
  const uint8_t* b = buffer_.get();
  const size_t payloadStart = begin_ + header_.headerSize;
  const size_t limit = std::min(end_, frameEnd);
  size_t pos = payloadStart + scanned_;
  while (pos + sizeof kSignature <= limit) {
    const uint8_t* hit = FindSignature(b + pos, limit - pos);
    if (!hit) break;
    const size_t at = static_cast<size_t>(hit - b);
    if (at + FrameHeader::kSizeFieldsEnd > frameEnd ||
        (at + FrameHeader::kSizeFieldsEnd <= end_ && PlausibleSizes(hit))) {
      found = at;
      return true;
    }
    if (at + FrameHeader::kSizeFieldsEnd > end_) {
      scanned_ = at - payloadStart;  // judge it when its size fields have arrived
      return false;
    }
    pos = at + 1;
  }
  // The last three bytes may begin a signature that the next bytes complete.
  const size_t tail = limit - std::min(limit - payloadStart, sizeof kSignature - 1);
  scanned_ = std::max(pos, tail) - payloadStart;
  return false;
}

void FrameAssembler::Skip(size_t n) {
  garbage_ += n;
  begin_ += n;
}

}  // namespace ornix
