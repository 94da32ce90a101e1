// Arbitrary bytes as the video stream, cut into arbitrary reads: framing must never read or write
// outside its buffer, must account for every byte, and must cut the same frames however the
// stream is split into reads.
//
// Input layout: the last byte k says how many bytes before it (k % 32) are read sizes; everything
// before those is the stream. A size byte b is a read of b + 1 bytes, or with its top bit set of
// (b & 0x7f) * 1024 + 1 bytes; the sizes repeat until the stream is used up.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_check.h"
#include "video/frame_assembler.h"
#include "video/frame_gate.h"

using ornix::fuzz::Check;

namespace {

struct Seen {
  uint32_t number;
  uint32_t length;
  uint64_t hash;
};

struct Run {
  std::vector<Seen> frames;
  uint64_t framedBytes = 0;
};

uint64_t Hash(const uint8_t* bytes, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

ornix::FrameAssembler::FrameCallback Recorder(Run& run, ornix::FrameGate& gate) {
  return [&run, &gate](const ornix::Frame& frame) {
    const ornix::FrameHeader& h = frame.header;
    Check(frame.length == h.payloadSize);
    Check(frame.length > 0 && frame.length <= ornix::FrameAssembler::kMaxPayloadSize);
    Check(h.headerSize >= ornix::FrameHeader::kMinSize && h.headerSize <= ornix::FrameHeader::kMaxSize);
    run.frames.push_back({h.frameNumber, h.payloadSize, Hash(frame.payload, frame.length)});
    run.framedBytes += h.headerSize + frame.length;
    gate.Admit(h);
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t sizeCount = std::min<size_t>(data[size - 1] % 32, size - 1);
  const uint8_t* sizeBytes = data + size - 1 - sizeCount;
  const size_t streamSize = size - 1 - sizeCount;

  Run cut;
  ornix::FrameGate cutGate;
  ornix::FrameAssembler cutAssembler;
  const auto cutRecorder = Recorder(cut, cutGate);
  for (size_t at = 0, i = 0; at < streamSize; ++i) {
    size_t n = 1;
    if (sizeCount > 0) {
      const uint8_t b = sizeBytes[i % sizeCount];
      n = b & 0x80 ? (b & 0x7f) * size_t{1024} + 1 : b + size_t{1};
    } else {
      n = streamSize;
    }
    n = std::min(n, streamSize - at);
    cutAssembler.Feed(data + at, n, static_cast<int64_t>(i), cutRecorder);
    at += n;
  }

  Run whole;
  ornix::FrameGate wholeGate;
  ornix::FrameAssembler wholeAssembler;
  wholeAssembler.Feed(data, streamSize, 0, Recorder(whole, wholeGate));

  // Every byte is in a frame, skipped, or held for a frame not yet complete.
  Check(cut.framedBytes + cutAssembler.GarbageBytes() + cutAssembler.PendingBytes() == streamSize);
  // The same frames whatever the reads.
  Check(cut.frames.size() == whole.frames.size());
  for (size_t i = 0; i < cut.frames.size(); ++i) {
    Check(cut.frames[i].number == whole.frames[i].number && cut.frames[i].length == whole.frames[i].length &&
          cut.frames[i].hash == whole.frames[i].hash);
  }
  Check(cutAssembler.GarbageBytes() == wholeAssembler.GarbageBytes());
  Check(cutAssembler.PendingBytes() == wholeAssembler.PendingBytes());
  const ornix::VideoReceptionCounts counts = cutGate.Counts();
  Check(counts.received == cut.frames.size() &&
        counts.delivered + counts.gapDropped + counts.badSize == counts.received);
  Check(counts.delivered == wholeGate.Counts().delivered);

  cutAssembler.DiscardPartial();
  Check(cutAssembler.PendingBytes() == 0);
  Check(cut.framedBytes + cutAssembler.GarbageBytes() == streamSize);
  return 0;
}
