// Framing of the video byte stream: captured streams cut into reads of every size, frames built
// by hand with garbage, impossible headers and wrong sizes, each cut at every read size.
#include "video/frame_assembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "video/frame_streams.h"

namespace ornix {
namespace {

using testing::ChainedFrame;
using testing::FrameSpec;
using testing::MakeFrame;
using testing::ReadFixture;
using testing::WalkChain;

struct Delivered {
  std::vector<FrameHeader> headers;
  std::vector<std::string> payloads;
};

// Feeds `stream` in reads of `readSize` bytes (the last one shorter).
Delivered FeedInReads(FrameAssembler& assembler, const std::string& stream, size_t readSize) {
  Delivered out;
  const FrameAssembler::FrameCallback collect = [&](const Frame& frame) {
    EXPECT_EQ(frame.length, frame.header.payloadSize);
    out.headers.push_back(frame.header);
    out.payloads.emplace_back(reinterpret_cast<const char*>(frame.payload), frame.length);
  };
  const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
  for (size_t at = 0; at < stream.size(); at += readSize)
    assembler.Feed(bytes + at, std::min(readSize, stream.size() - at), 0, collect);
  return out;
}

std::string Payload(uint32_t number) {
  return std::string(150 + 7 * number, static_cast<char>('a' + number));
}

std::string Built(uint32_t number, uint8_t type = 3) {
  return MakeFrame({.number = number, .type = type, .payload = Payload(number)});
}

struct Case {
  const char* name;
  std::string stream;
  std::vector<std::pair<uint32_t, std::string>> expected;  // frame number, payload delivered
  uint64_t garbage;
  size_t pending = 0;
};

std::vector<Case> FramingCases() {
  std::vector<Case> cases;
  const std::string f1 = Built(1, 1), f2 = Built(2), f3 = Built(3);
  cases.push_back(
      {"frames back to back", f1 + f2 + f3, {{1, Payload(1)}, {2, Payload(2)}, {3, Payload(3)}}, 0});
  cases.push_back({"bytes before and between frames are skipped",
                   "xxPaV" + f1 + std::string("\0PaPaV", 6) + f2 + "junk" + f3,
                   {{1, Payload(1)}, {2, Payload(2)}, {3, Payload(3)}},
                   5 + 6 + 4});
  for (const auto& [name, spec] : std::vector<std::pair<const char*, FrameSpec>>{
           {"header size 63", {.number = 9, .payload = Payload(9), .headerSize = 63}},
           {"header size 257", {.number = 9, .payload = Payload(9), .headerSize = 257}},
           {"payload size 0",
            {.number = 9, .payload = Payload(9), .declaredSizeChange = -int64_t(Payload(9).size())}},
           {"payload size 1 MiB + 1",
            {.number = 9,
            .payload = Payload(9),
            .declaredSizeChange = (1 << 20) + 1 - int64_t(Payload(9).size())}},
       }) {
    const std::string bad = MakeFrame(spec);
    cases.push_back({name, bad + f1, {{1, Payload(1)}}, bad.size()});
  }
  const std::string over30 =
      MakeFrame({.number = 1, .type = 1, .payload = Payload(1), .declaredSizeChange = 30});
  cases.push_back({"a size running 30 bytes into the next header drops the frame, keeps the next ones",
                   over30 + f2 + f3,
                   {{2, Payload(2)}, {3, Payload(3)}},
                   over30.size()});
  const std::string over5 =
      MakeFrame({.number = 1, .type = 1, .payload = Payload(1), .declaredSizeChange = 5});
  cases.push_back({"a size running 5 bytes into the next signature drops the frame",
                   over5 + f2,
                   {{2, Payload(2)}},
                   over5.size()});
  const std::string under10 =
      MakeFrame({.number = 1, .type = 1, .payload = Payload(1), .declaredSizeChange = -10});
  cases.push_back({"a size 10 bytes short: the frame as declared, then resynchronisation",
                   under10 + f2,
                   {{1, Payload(1).substr(0, Payload(1).size() - 10)}, {2, Payload(2)}},
                   10});
  const std::string lookalike = "abcPaVE" + std::string(5, '\0') + "def";
  cases.push_back({"a signature with impossible sizes inside a payload is payload",
                   MakeFrame({.number = 1, .type = 1, .payload = lookalike}) + f2,
                   {{1, lookalike}, {2, Payload(2)}},
                   0});
  cases.push_back({"64- and 256-byte headers",
                   MakeFrame({.number = 1, .type = 1, .payload = Payload(1), .headerSize = 64}) +
                       MakeFrame({.number = 2, .payload = Payload(2), .headerSize = 256}),
                   {{1, Payload(1)}, {2, Payload(2)}},
                   0});
  cases.push_back({"an unfinished last frame is held back",
                   f1 + f2.substr(0, f2.size() - 1),
                   {{1, Payload(1)}},
                   0,
                   f2.size() - 1});
  return cases;
}

TEST(FrameAssembler, FramesDoNotDependOnWhereReadsFall) {
  for (const Case& c : FramingCases()) {
    for (size_t readSize = 1; readSize <= c.stream.size(); ++readSize) {
      SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(readSize));
      FrameAssembler assembler;
      const Delivered out = FeedInReads(assembler, c.stream, readSize);
      ASSERT_EQ(out.headers.size(), c.expected.size());
      for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(out.headers[i].frameNumber, c.expected[i].first);
        EXPECT_EQ(out.payloads[i], c.expected[i].second);
      }
      EXPECT_EQ(assembler.GarbageBytes(), c.garbage);
      EXPECT_EQ(assembler.PendingBytes(), c.pending);
    }
  }
}

TEST(FrameAssembler, ReadsTheHeaderFields) {
  FrameAssembler assembler;
  const Delivered out = FeedInReads(assembler,
                                    MakeFrame({.number = 0x01020304,
                                               .type = 3,
                                               .payload = "x",
                                               .headerSize = 76,
                                               .codec = 3,
                                               .width = 1280,
                                               .height = 720}),
                                    1000);
  ASSERT_EQ(out.headers.size(), 1u);
  const FrameHeader& h = out.headers[0];
  EXPECT_EQ(h.version, 2);
  EXPECT_EQ(h.codec, 3);
  EXPECT_EQ(h.headerSize, 76);
  EXPECT_EQ(h.payloadSize, 1u);
  EXPECT_EQ(h.width, 1280);
  EXPECT_EQ(h.height, 720);
  EXPECT_EQ(h.frameNumber, 0x01020304u);
  EXPECT_EQ(h.timestampMs, 1000u + 0x01020304u);
  EXPECT_EQ(h.frameType, 3);
}

TEST(FrameAssembler, AssemblesA1MiBPayloadAndStampsTheArrivalOfItsLastRead) {
  std::string big(FrameAssembler::kMaxPayloadSize, 'z');
  const std::string stream = MakeFrame({.number = 1, .type = 1, .payload = big}) + Built(2);
  FrameAssembler assembler;
  std::vector<std::pair<size_t, int64_t>> frames;  // length, arrival
  const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
  int64_t read = 0;
  for (size_t at = 0; at < stream.size(); at += 30000, ++read)
    assembler.Feed(bytes + at, std::min<size_t>(30000, stream.size() - at), read,
                   [&](const Frame& frame) { frames.emplace_back(frame.length, frame.arrivalNs); });
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].first, big.size());
  EXPECT_EQ(frames[0].second, static_cast<int64_t>((68 + big.size() - 1) / 30000));
  EXPECT_EQ(frames[1].second, read - 1);
}

TEST(FrameAssembler, DiscardPartialStartsAfreshAtTheNextByte) {
  const std::string f2 = Built(2);
  FrameAssembler assembler;
  EXPECT_EQ(FeedInReads(assembler, Built(1, 1) + f2.substr(0, 100), 7).headers.size(), 1u);
  assembler.DiscardPartial();
  EXPECT_EQ(assembler.PendingBytes(), 0u);
  EXPECT_EQ(assembler.GarbageBytes(), 100u);
  // Had the cut frame been kept, these bytes would have completed it.
  const Delivered after = FeedInReads(assembler, f2.substr(100) + Built(3), 7);
  ASSERT_EQ(after.headers.size(), 1u);
  EXPECT_EQ(after.headers[0].frameNumber, 3u);
  EXPECT_EQ(assembler.GarbageBytes(), f2.size());
}

// The captured stream and what it must yield, frame by frame.
class CapturedStream : public ::testing::Test {
 protected:
  void SetUp() override {
    stream = ReadFixture("video-h264-517frames.pave");
    payloads = ReadFixture("video-h264-517frames.payloads.h264");
    frames = WalkChain(stream);
    ASSERT_EQ(frames.size(), 517u);
    size_t offset = 0;
    for (const ChainedFrame& f : frames) {
      expectedOffset.push_back(offset);
      offset += f.payloadSize;
    }
    ASSERT_EQ(offset, payloads.size());
  }

  // Checks each delivered frame against the payloads file, the capture being replayed end to end.
  FrameAssembler::FrameCallback Checker() {
    return [this](const Frame& frame) {
      const size_t i = delivered++ % frames.size();
      if (frame.length != frames[i].payloadSize ||
          std::memcmp(frame.payload, payloads.data() + expectedOffset[i], frame.length) != 0)
        ++mismatches;
    };
  }

  std::string stream, payloads;
  std::vector<ChainedFrame> frames;
  std::vector<size_t> expectedOffset;
  uint64_t delivered = 0, mismatches = 0;
};

// Every read size from 1 byte to 64 KiB occurs, each exactly once, in a shuffled order: reads of
// one size each would take 65536 passes over 2 MB, yet what framing depends on is only where a
// cut falls relative to headers and payloads and how many frames a read holds. A read of size s
// here starts wherever the previous reads left off, so across the sizes the cuts land on every
// kind of place: inside the signature, the size fields, the rest of a header, a payload, and
// exactly on frame boundaries, with 0 to dozens of frames per read. The 2^31 bytes this takes
// replay the capture about 981 times end to end; it ends on a frame boundary, so the replay is one
// valid stream, and each frame is checked against the payloads file.
TEST_F(CapturedStream, EveryReadSizeFrom1ByteTo64KiB) {
  std::vector<size_t> sizes(65536);
  std::iota(sizes.begin(), sizes.end(), size_t{1});
  std::shuffle(sizes.begin(), sizes.end(), std::mt19937(517));
  const std::string twice = stream + stream;  // a read that wraps around the replay stays whole
  const auto* bytes = reinterpret_cast<const uint8_t*>(twice.data());
  FrameAssembler assembler;
  const FrameAssembler::FrameCallback check = Checker();
  uint64_t total = 0;
  size_t at = 0;
  for (size_t size : sizes) {
    assembler.Feed(bytes + at, size, 0, check);
    at = (at + size) % stream.size();
    total += size;
  }
  // The frames that end within the bytes fed.
  uint64_t expected = total / stream.size() * frames.size();
  for (const ChainedFrame& f : frames) expected += f.payloadOffset + f.payloadSize <= total % stream.size();
  EXPECT_EQ(delivered, expected);
  EXPECT_EQ(mismatches, 0u);
  EXPECT_EQ(assembler.GarbageBytes(), 0u);
}

TEST_F(CapturedStream, RandomCutsDeliverAll517PayloadsInOrder) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Mostly small reads, now and then a large one, as a busy network gives them.
    std::uniform_int_distribution<size_t> small(1, 3000), large(3000, 70000);
    FrameAssembler assembler;
    const FrameAssembler::FrameCallback check = Checker();
    delivered = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
    for (size_t at = 0; at < stream.size();) {
      const size_t n = std::min(stream.size() - at, random() % 8 == 0 ? large(random) : small(random));
      assembler.Feed(bytes + at, n, 0, check);
      at += n;
    }
    EXPECT_EQ(delivered, 517u);
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(assembler.PendingBytes(), 0u);
  }
}

// The smaller captures: the frames each must yield, what it must skip and hold back.
TEST(FrameAssemblerCaptures, DeliverWhatTheirFramingRulesSay) {
  const std::string truncated = ReadFixture("video-h264-25frames-truncated.pave");
  const std::string badSize = ReadFixture("video-h264-25frames-bad-payload-size.pave");
  // The bad-size capture is the truncated one with the first header's payload size 30 too large:
  // its first frame runs into the second frame's header and is dropped; the rest are kept.
  std::vector<ChainedFrame> afterTheFirst = WalkChain(truncated);
  afterTheFirst.erase(afterTheFirst.begin());
  struct CaptureCase {
    std::string name;
    std::string stream;
    std::string reference;  // where the expected frames' bytes are
    std::vector<ChainedFrame> expected;
    uint64_t garbage;
    size_t pending;
  };
  std::vector<CaptureCase> cases;
  for (const char* name : {"video-h264-5frames-header68.pave", "video-h264-20frames-header64-sampled.pave"}) {
    const std::string s = ReadFixture(name);
    cases.push_back({name, s, s, WalkChain(s), 0, 0});
  }
  cases.push_back({"truncated", truncated, truncated, WalkChain(truncated), 0, 273});
  cases.push_back({"bad payload size", badSize, truncated, afterTheFirst, 68 + 12257, 273});
  ASSERT_EQ(cases[0].expected.size(), 5u);
  ASSERT_EQ(cases[1].expected.size(), 20u);
  ASSERT_EQ(cases[2].expected.size(), 24u);

  for (const CaptureCase& c : cases) {
    for (size_t readSize : {size_t{1}, size_t{67}, size_t{4096}, size_t{30000}, c.stream.size()}) {
      SCOPED_TRACE(c.name + ", reads of " + std::to_string(readSize));
      FrameAssembler assembler;
      const Delivered out = FeedInReads(assembler, c.stream, readSize);
      ASSERT_EQ(out.headers.size(), c.expected.size());
      for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(out.headers[i].frameNumber, c.expected[i].number);
        EXPECT_EQ(out.payloads[i],
                  c.reference.substr(c.expected[i].payloadOffset, c.expected[i].payloadSize));
      }
      EXPECT_EQ(assembler.GarbageBytes(), c.garbage);
      EXPECT_EQ(assembler.PendingBytes(), c.pending);
    }
  }
}

}  // namespace
}  // namespace ornix
