// The camera's pieces: frame headers against the captures, captured streams, write cutting and
// the test picture.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "sim/captured_stream.h"
#include "sim/pave_header.h"
#include "sim/test_picture.h"
#include "sim/video_streamer.h"
#include "support/fixtures.h"

namespace ornix::sim {
namespace {

using ornix::testing::ReadFixture;

// Builds a header from the capture's own payload size, frame number and time stamp, then requires
// bytes 0–27, byte 30 and bytes 48–51 to match the first captured header; the other bytes are not
// compared. Restamping must then put the new frame number at offset 20 and the new time stamp at
// offset 24.
TEST(PaveHeader, LaidOutLikeTheCapturedHeaders) {
  const std::string captured = ReadFixture("video-h264-517frames.pave").substr(0, kPaveHeaderSize);
  PaveFrameInfo info;
  info.codec = kPaveCodecH264;
  info.payloadSize = ReadLe32(captured, 8);
  info.frameNumber = ReadLe32(captured, 20);
  info.timestampMs = ReadLe32(captured, 24);
  info.frameType = kPaveFrameI;
  const std::string built = BuildPaveHeader(info);
  ASSERT_EQ(built.size(), kPaveHeaderSize);
  EXPECT_EQ(built.substr(0, 28), captured.substr(0, 28));  // signature to time stamp
  EXPECT_EQ(built[30], captured[30]);                      // frame type
  EXPECT_EQ(built.substr(48, 4), captured.substr(48, 4));  // payload size again

  std::string restamped = built;
  RestampPaveHeader(restamped, 7, 1234);
  EXPECT_EQ(ReadLe32(restamped, 20), 7u);
  EXPECT_EQ(ReadLe32(restamped, 24), 1234u);
}

// One CapturedStream is reused throughout, and each Parse replaces the frames of the one before,
// as the counts of 517, 20 and 24 show.
TEST(CapturedStream, CutsCapturesIntoWholeFrames) {
  CapturedStream stream;
  stream.Parse(ReadFixture("video-h264-517frames.pave"));
  ASSERT_EQ(stream.frames().size(), 517u);
  std::string payloads;
  for (const CapturedFrame& f : stream.frames()) payloads += f.payload;
  // The joined payloads must equal the reference byte for byte, so no header byte leaks into a
  // payload and no payload byte is dropped.
  EXPECT_EQ(payloads, ReadFixture("video-h264-517frames.payloads.h264"));

  stream.Parse(ReadFixture("video-h264-20frames-header64-sampled.pave"));
  ASSERT_EQ(stream.frames().size(), 20u);
  // The header size comes from each frame's own header; this capture's headers are 64 bytes long.
  EXPECT_EQ(stream.frames()[0].header.size(), 64u);

  stream.Parse(ReadFixture("video-h264-25frames-truncated.pave"));
  EXPECT_EQ(stream.frames().size(), 24u);  // the cut-off last frame is left out

  stream.Parse(ReadFixture("video-h264-25frames-bad-payload-size.pave"));
  EXPECT_LT(stream.frames().size(), 25u);  // a wrong size loses the thread; nothing is read past it

  // A signature followed by bytes that make up no whole frame yields no frames at all.
  stream.Parse(std::string("PaVE\x02\x04\xff\xff", 8) + std::string(100, '\0'));
  EXPECT_TRUE(stream.frames().empty());
  std::string error;
  // Load reports failure through its return value and fills in the error text.
  EXPECT_FALSE(stream.Load("/nonexistent/capture.pave", &error));
  EXPECT_FALSE(error.empty());
}

// Builds forty fake frames, each "PaVE" followed by 100 + 37·i copies of one letter, so frame 0 is
// 104 bytes and frame 39 is 1547 bytes. Because "PaVE" appears only at a frame's start, the
// cutting test can use it to find frame boundaries.
std::vector<std::string> Frames() {
  std::vector<std::string> frames;
  for (int i = 0; i < 40; ++i)
    frames.push_back("PaVE" + std::string(100 + 37 * i, static_cast<char>('a' + i % 26)));
  return frames;
}

TEST(FrameWriteCutter, OneWritePerFrameWithoutFaults) {
  // With neither split nor merge, each frame must come out as exactly one write holding that
  // frame.
  FrameWriteCutter cutter(false, false, 1);
  for (const std::string& frame : Frames()) EXPECT_EQ(cutter.Cut(frame), std::vector<std::string>{frame});
}

TEST(FrameWriteCutter, SplitAndMergeKeepTheByteStream) {
  // Each of the three fault combinations gets a fresh cutter over the same forty frames.
  for (auto [split, merge] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
    FrameWriteCutter cutter(split, merge, 3);
    std::string sent, expected;
    int writesNotStartingAFrame = 0, writesWithALaterFrameStart = 0, writes = 0;
    for (const std::string& frame : Frames()) {
      expected += frame;
      for (const std::string& piece : cutter.Cut(frame)) {
        sent += piece;
        ++writes;
        // A write that does not open with "PaVE" begins mid-frame. Since the payloads are single
        // repeated letters, a "PaVE" found from offset 1 on means the write spans two frames,
        // which only merging can cause.
        writesNotStartingAFrame += piece.compare(0, 4, "PaVE") != 0;
        writesWithALaterFrameStart += piece.find("PaVE", 1) != std::string::npos;
      }
    }
    // The comparison is zero only when sent is a prefix of expected, meaning every byte arrived in
    // order.
    EXPECT_EQ(expected.compare(0, sent.size(), sent), 0) << split << merge;  // in order, nothing lost
    // Up to 2000 bytes may still be held back at the end, which is more than the largest frame of
    // 1547 bytes.
    EXPECT_GE(sent.size() + 2000, expected.size());  // at most a held-back tail still to come
    EXPECT_GT(writesNotStartingAFrame, 0);
    if (split && !merge) {
      // Splitting without merging must produce more writes than the 40 frames.
      EXPECT_GT(writes, 40);
    }
    if (merge) {
      EXPECT_GT(writesWithALaterFrameStart, 0);
    }
  }
}

// The headers carry only the payload size. Each scrambled frame must keep its length and header
// and differ from payload byte 5 on. It may open with the 00 00 00 01 start code, but only some
// frames, not all, may do so. The fixed seed 5 makes the run repeatable.
TEST(ScramblePayload, KeepsTheHeaderAndLengthAndOftenOpensWithAStartCode) {
  std::mt19937 random(5);
  int startCodes = 0;
  std::vector<std::string> frames;
  for (const std::string& payload : Frames()) {
    PaveFrameInfo info;
    info.payloadSize = static_cast<uint32_t>(payload.size());
    frames.push_back(BuildPaveHeader(info) + payload);
  }
  for (const std::string& frame : frames) {
    std::string scrambled = frame;
    ScramblePayload(scrambled, random);
    ASSERT_EQ(scrambled.size(), frame.size());
    EXPECT_EQ(scrambled.substr(0, kPaveHeaderSize), frame.substr(0, kPaveHeaderSize));
    EXPECT_NE(scrambled.substr(kPaveHeaderSize + 5), frame.substr(kPaveHeaderSize + 5));
    startCodes += scrambled.compare(kPaveHeaderSize, 4, std::string("\0\0\0\1", 4)) == 0;
  }
  EXPECT_GT(startCodes, 0);
  EXPECT_LT(startCodes, static_cast<int>(frames.size()));
}

// The first row from the top, below the heading tape, where the given column turns to ground.
int HorizonRow(const TestPicture& p, int x) {
  // The scan starts at row 50. A column that never turns to ground returns the picture height, 360
  // here, which fails the near-180 checks.
  for (int y = 50; y < p.height(); ++y)
    if (p.LumaAt(x, y) == TestPicture::kGroundLuma) return y;
  return p.height();
}

TEST(TestPicture, HorizonFollowsTheAttitude) {
  TestPicture picture(640, 360);
  // The default attitude must put the horizon at row 180 of 360, within one row, at both columns.
  picture.Draw({});
  EXPECT_NEAR(HorizonRow(picture, 100), 180, 1);
  EXPECT_NEAR(HorizonRow(picture, 540), 180, 1);
  EXPECT_EQ(picture.LumaAt(100, 100), TestPicture::kSkyLuma);

  picture.Draw({-0.1, 0, 0, 0});  // nose down: the horizon rises
  EXPECT_LT(HorizonRow(picture, 100), 160);

  picture.Draw({0, 0.2, 0, 0});  // rolled right: the horizon rises on the right
  // Rolled right, the horizon at column 540 must lie more than 20 rows above the one at column
  // 100.
  EXPECT_LT(HorizonRow(picture, 540), HorizonRow(picture, 100) - 20);
}

TEST(TestPicture, HeadingTapeAndCounterMove) {
  TestPicture picture(640, 360);
  const std::vector<uint8_t> north = picture.Draw({0, 0, 0, 1});
  const std::vector<uint8_t> east = picture.Draw({0, 0, 90, 1});
  const std::vector<uint8_t> later = picture.Draw({0, 0, 90, 2});
  const auto tapeDiffers = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // The first 640·44 bytes are 44 rows of 640 one-byte samples, which cover the heading tape.
    return !std::equal(a.begin(), a.begin() + 640 * 44, b.begin());
  };
  EXPECT_TRUE(tapeDiffers(north, east));
  EXPECT_FALSE(tapeDiffers(east, later));
  // With the same heading but a new counter, the tape must match while the whole frame differs.
  EXPECT_NE(east, later);  // the frame counter
  // 640·360·3/2 = 345600 bytes: a full 230400-byte plane plus 115200 more, as in a 4:2:0 frame.
  EXPECT_EQ(later.size(), 640u * 360 * 3 / 2);
}

}  // namespace
}  // namespace ornix::sim
