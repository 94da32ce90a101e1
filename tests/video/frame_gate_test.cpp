// The frame gate: the stream's format learnt from the first frame only, and predicted frames
// dropped after a gap until the chain of frames restarts.
#include "video/frame_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "video/frame_streams.h"

namespace ornix {
namespace {

FrameHeader Header(uint32_t number, uint8_t type, uint8_t codec = 4, uint16_t width = 640,
                   uint16_t height = 360) {
  FrameHeader h;
  h.frameNumber = number;
  h.frameType = type;
  h.codec = codec;
  h.width = width;
  h.height = height;
  return h;
}

// Frame number and type in, delivered or not out.
struct Step {
  uint32_t number;
  uint8_t type;
  bool delivered;
};

void ExpectDecisions(const std::vector<Step>& steps) {
  FrameGate gate;
  for (const Step& step : steps) {
    SCOPED_TRACE("frame " + std::to_string(step.number) + " type " + std::to_string(step.type));
    EXPECT_EQ(gate.Admit(Header(step.number, step.type)).deliver, step.delivered);
  }
}

const std::vector<Step> kGapAfter11 = {{10, 1, true},  {11, 3, true}, {13, 3, false},
                                       {14, 3, false}, {15, 1, true}, {16, 3, true}};

TEST(FrameGate, PredictedFramesAfterAGapWaitForTheNextOtherFrame) { ExpectDecisions(kGapAfter11); }

TEST(FrameGate, GapRuleEdges) {
  // Nothing delivered yet counts as frame 0: a stream that starts on a predicted frame waits.
  ExpectDecisions({{5, 3, false}, {6, 3, false}, {7, 2, true}, {8, 3, true}});
  ExpectDecisions({{1, 3, true}, {2, 3, true}});
  // A repeated frame is a gap too, and numbering goes on past the top of the counter.
  ExpectDecisions({{0xFFFFFFFF, 1, true}, {0xFFFFFFFF, 3, false}, {0, 3, true}, {1, 3, true}});
  // Going backwards: an other frame restarts the chain from its number.
  ExpectDecisions({{100, 1, true}, {50, 1, true}, {51, 3, true}, {101, 3, false}});
}

TEST(FrameGate, CountsEveryDecision) {
  FrameGate gate;
  for (const Step& s : kGapAfter11) gate.Admit(Header(s.number, s.type));
  gate.SetGarbageBytes(42);
  const VideoReceptionCounts counts = gate.Counts();
  EXPECT_EQ(counts.received, 6u);
  EXPECT_EQ(counts.delivered, 4u);
  EXPECT_EQ(counts.gapDropped, 2u);
  EXPECT_EQ(counts.garbageBytes, 42u);
  EXPECT_EQ(gate.LastFrameNumber(), 16u);
}

TEST(FrameGate, LearnsTheFormatFromTheFirstFrameOnly) {
  FrameGate gate;
  EXPECT_TRUE(gate.FirstFrame());
  EXPECT_EQ(std::string(gate.Format().FourCC, 4), "AVC1");
  EXPECT_EQ(gate.Format().VideoWidth, 1280);
  EXPECT_EQ(gate.Format().VideoHeight, 720);

  // Learnt even though this predicted first frame itself is dropped.
  const FrameGate::Decision first = gate.Admit(Header(7, 3, 3, 640, 360));
  EXPECT_TRUE(first.formatLearnt);
  EXPECT_FALSE(first.deliver);
  EXPECT_FALSE(gate.FirstFrame());
  const FrameGate::Decision later = gate.Admit(Header(8, 1, 4, 1280, 720));
  EXPECT_FALSE(later.formatLearnt);
  EXPECT_EQ(std::string(gate.Format().FourCC, 4), "MP4V");
  EXPECT_TRUE(gate.Format().IsMpeg4());
  EXPECT_EQ(gate.Format().VideoWidth, 640);
  EXPECT_EQ(gate.Format().VideoHeight, 360);
}

TEST(FrameGate, APictureSizeNoDroneSendsIsADamagedHeaderAndTheFrameIsSkipped) {
  struct Case {
    uint16_t width, height;
    bool usable;
  };
  const Case cases[] = {{65535, 65535, false}, {0, 0, false},      {640, 0, false},    {0, 360, false},
                        {4097, 360, false},    {640, 4097, false}, {4096, 4096, true}, {1, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    FrameGate gate;
    // A damaged first frame: skipped, counted, and the format is still to be learnt.
    const FrameGate::Decision first = gate.Admit(Header(1, 1, 3, c.width, c.height));
    EXPECT_EQ(first.deliver, c.usable);
    EXPECT_EQ(first.formatLearnt, c.usable);
    EXPECT_EQ(gate.Counts().badSize, c.usable ? 0u : 1u);
    if (c.usable) continue;
    EXPECT_EQ(gate.Counts().lastBadSize.width, c.width);
    EXPECT_EQ(gate.Counts().lastBadSize.height, c.height);
    // The first frame with a usable size tells the format; this predicted one has lost its
    // reference and waits for the next key frame.
    const FrameGate::Decision next = gate.Admit(Header(2, 3, 3, 640, 360));
    EXPECT_TRUE(next.formatLearnt);
    EXPECT_FALSE(next.deliver);
    EXPECT_TRUE(gate.Admit(Header(3, 1, 3, 640, 360)).deliver);
    EXPECT_TRUE(gate.Format().IsMpeg4());
    EXPECT_EQ(gate.Format().VideoWidth, 640);
    EXPECT_EQ(gate.Counts().received, 3u);
    EXPECT_EQ(gate.Counts().badSize, 1u);
  }
}

TEST(FrameGate, AnyCodecButMpeg4IsH264) {
  for (uint8_t codec : {0, 1, 2, 4, 255}) {
    FrameGate gate;
    gate.Admit(Header(1, 1, codec));
    EXPECT_EQ(std::string(gate.Format().FourCC, 4), "AVC1") << int(codec);
  }
}

// The captures through framing and the gate, as reception runs them.
TEST(FrameGate, CapturesThroughFramingAndTheGate) {
  struct CaptureCase {
    const char* file;
    uint64_t received, delivered, gapDropped;
  };
  for (const CaptureCase& c : std::vector<CaptureCase>{
           {"video-h264-517frames.pave", 517, 517, 0},
           // Sampled: three predicted frames before the first I-frame, none after it.
           {"video-h264-20frames-header64-sampled.pave", 20, 17, 3},
           {"video-h264-25frames-truncated.pave", 24, 24, 0},
           // The first (I-)frame is lost to its bad size, so its 14 predicted successors wait.
           {"video-h264-25frames-bad-payload-size.pave", 23, 9, 14},
       }) {
    SCOPED_TRACE(c.file);
    const std::string stream = testing::ReadFixture(c.file);
    FrameAssembler assembler;
    FrameGate gate;
    assembler.Feed(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), 0,
                   [&](const Frame& frame) { gate.Admit(frame.header); });
    const VideoReceptionCounts counts = gate.Counts();
    EXPECT_EQ(counts.received, c.received);
    EXPECT_EQ(counts.delivered, c.delivered);
    EXPECT_EQ(counts.gapDropped, c.gapDropped);
    EXPECT_EQ(std::string(gate.Format().FourCC, 4), "AVC1");
    EXPECT_EQ(gate.Format().VideoWidth, 640);
    EXPECT_EQ(gate.Format().VideoHeight, 360);
  }
}

}  // namespace
}  // namespace ornix
