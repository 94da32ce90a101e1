// Recordings read back for the flight replay: the Matroska elements a recording holds, files
// written as a stream or cut short by a killed writer, and the frames turned back into the
// drone's byte streams.
#include "sim/recorded_video.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/matroska_reader.h"
#include "sim/pave_header.h"

namespace ornix::sim {
namespace {

// A Matroska element: identifier as written, then the size (8 bytes, or unknown), then the payload.
std::string El(uint64_t id, const std::string& payload) {
  // Leading zero bytes of the identifier are dropped, but the lowest byte is always written, so
  // 0x4282 becomes the two bytes 42 82. The size uses EBML's eight-byte length form: a 0x01 byte
  // followed by seven big-endian bytes.
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8)
    if ((id >> shift) != 0 || shift == 0) out += static_cast<char>((id >> shift) & 0xFF);
  out += '\x01';
  for (int shift = 48; shift >= 0; shift -= 8) out += static_cast<char>((payload.size() >> shift) & 0xFF);
  return out + payload;
}
// Always writes four identifier bytes, so it suits only four-byte identifiers. An eight-byte
// length with every value bit set is EBML's unknown size, which leaves the element's end to the
// reader.
std::string Unsized(uint64_t id) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((id >> shift) & 0xFF);
  return out + "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF";
}
// The value is written as eight big-endian bytes, regardless of its magnitude.
std::string Uint(uint64_t id, uint64_t value) {
  std::string bytes;
  for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  return El(id, bytes);
}
// Block head: the track number as a one-byte length-coded number (0x80 | track, so tracks 1 to
// 127), a signed 16-bit big-endian time relative to the cluster, and a flags byte. The frame bytes
// follow.
std::string Block(int track, int16_t relative, uint8_t flags, const std::string& frame) {
  return std::string{static_cast<char>(0x80 | track), static_cast<char>(relative >> 8),
                     static_cast<char>(relative & 0xFF), static_cast<char>(flags)} +
         frame;
}

const std::string kHeader = El(0x1A45DFA3, El(0x4282, "matroska"));
// The codec-private element is added only when given. Every track carries a 640x360 picture
// element, which the reader reports as the width and height.
std::string Track(int number, int type, const std::string& codec, const std::string& codecPrivate = "") {
  return El(0xAE, Uint(0xD7, number) + Uint(0x83, type) + El(0x86, codec) +
                      (codecPrivate.empty() ? "" : El(0x63A2, codecPrivate)) +
                      El(0xE0, Uint(0xB0, 640) + Uint(0xBA, 360)));
}
// Only the key bit 0x80 differs between key and non-key simple blocks.
std::string SimpleBlock(int track, int16_t relative, bool key, const std::string& frame) {
  return El(0xA3, Block(track, relative, key ? 0x80 : 0x00, frame));
}

// An audio track before the video, two clusters, a block group with and one without a reference.
std::string TwoClusters() {
  // A scale of 500000 ns per tick is half a millisecond. So cluster time 2000 is 1000 ms, and
  // relative time 66 is 33 ms.
  const std::string info = El(0x1549A966, Uint(0x2AD7B1, 500'000));  // half-millisecond ticks
  const std::string tracks = El(0x1654AE6B, Track(1, 2, "A_OPUS") + Track(2, 1, "V_MPEG4/ISO/SP"));
  // The audio block on track 1 sits between the video blocks and must not show up among the
  // frames.
  const std::string first =
      El(0x1F43B675, Uint(0xE7, 0) + SimpleBlock(2, 0, true, "K0") + SimpleBlock(1, 10, true, "audio") +
                         SimpleBlock(2, 66, false, "P1"));
  // Block groups carry flags byte 0 either way. The expected key flags show that a group without a
  // reference element counts as a key frame and one with a reference does not.
  const std::string second = El(0x1F43B675, Uint(0xE7, 2000) + El(0xA0, El(0xA1, Block(2, 0, 0, "K2"))) +
                                                El(0xA0, El(0xA1, Block(2, 66, 0, "P3")) + Uint(0xFB, 66)));
  return kHeader + El(0x18538067, info + tracks + first + second);
}

TEST(MatroskaReader, ReadsTheFirstVideoTracksFramesWithTheirTimesAndKeyFlags) {
  MatroskaVideo video;
  std::string error;
  ASSERT_TRUE(ParseMatroskaVideo(TwoClusters(), &video, &error)) << error;
  EXPECT_EQ(video.codecId, "V_MPEG4/ISO/SP");
  EXPECT_EQ(video.width, 640);
  EXPECT_EQ(video.height, 360);
  struct Expected {
    int64_t ms;
    bool key;
    const char* bytes;
  };
  // The times come from cluster time plus relative time, both in half-millisecond ticks. For
  // example, P3 is (2000+66)/2 = 1033 ms.
  const std::vector<Expected> expected = {
      {0, true, "K0"}, {33, false, "P1"}, {1000, true, "K2"}, {1033, false, "P3"}};
  ASSERT_EQ(video.frames.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(video.frames[i].timeMs, expected[i].ms) << i;
    EXPECT_EQ(video.frames[i].keyFrame, expected[i].key) << i;
    EXPECT_EQ(video.frames[i].bytes, expected[i].bytes) << i;
  }
}

TEST(MatroskaReader, FilesWrittenAsAStreamAndFilesCutShortGiveTheFramesTheyHold) {
  const std::string tracks = El(0x1654AE6B, Track(1, 1, "V_MPEG4/ISO/AVC"));
  // Segment and clusters have unknown sizes, so each cluster ends only where the next cluster's
  // identifier begins.
  const std::string streamed = kHeader + Unsized(0x18538067) + tracks + Unsized(0x1F43B675) + Uint(0xE7, 0) +
                               SimpleBlock(1, 0, true, "K0") + SimpleBlock(1, 33, false, "P1") +
                               Unsized(0x1F43B675) + Uint(0xE7, 1000) + SimpleBlock(1, 0, false, "P2");
  MatroskaVideo video;
  std::string error;
  ASSERT_TRUE(ParseMatroskaVideo(streamed, &video, &error)) << error;
  ASSERT_EQ(video.frames.size(), 3u);
  EXPECT_EQ(video.frames[2].timeMs, 1000);

  // Every cut inside the last frame leaves the frames before it.
  for (size_t cut = 1; cut < SimpleBlock(1, 0, false, "P2").size(); ++cut) {
    ASSERT_TRUE(ParseMatroskaVideo(streamed.substr(0, streamed.size() - cut), &video, &error)) << cut;
    EXPECT_EQ(video.frames.size(), 2u) << cut;
  }
}

TEST(MatroskaReader, WhatIsNoRecordingIsSaidSo) {
  MatroskaVideo video;
  std::string error;
  EXPECT_FALSE(ParseMatroskaVideo("PaVE and more", &video, &error));
  EXPECT_EQ(error, "not a Matroska file");
  EXPECT_FALSE(
      ParseMatroskaVideo(kHeader + El(0x18538067, El(0x1654AE6B, Track(1, 2, "A_OPUS"))), &video, &error));
  EXPECT_EQ(error, "no video track");
  EXPECT_FALSE(ParseMatroskaVideo("", &video, &error));
}

// Byte strings used as parameter sets, and the four-byte start code that begins each unit in an
// H.264 byte stream.
const std::string kSps("\x67\x42\x00\x1e\xab", 5), kPps("\x68\xce\x3c\x80", 4);
const std::string kStart("\0\0\0\1", 4);

// A configuration record carrying one 5-byte and one 4-byte parameter set, each after a two-byte
// big-endian length, which RecordedFrames must pull out.
std::string AvcRecord() {
  return std::string("\x01\x42\x00\x1e\xff\xe1", 6) + std::string("\x00\x05", 2) + kSps + "\x01" +
         std::string("\x00\x04", 2) + kPps;
}
std::string Prefixed(const std::string& unit) {
  // A four-byte big-endian length before the unit. Only the last byte is set, so units must be
  // shorter than 256 bytes.
  return std::string{0, 0, 0, static_cast<char>(unit.size())} + unit;
}

TEST(RecordedFrames, H264UnitsBecomeAByteStreamWithTheParameterSetsBeforeEachKeyFrame) {
  MatroskaVideo video;
  video.codecId = "V_MPEG4/ISO/AVC";
  video.codecPrivate = AvcRecord();
  video.width = 640;
  video.height = 360;
  const std::string idr("\x65\x88\x84", 3), slice("\x41\x9a\x02", 3), sei("\x06\x05\x01", 3);
  // Frame 0 is a key frame without parameter sets. Frame 2 claims a 64-byte unit that runs past
  // its end. Frame 3 is a key frame that already begins with its own sets.
  video.frames = {{0, true, Prefixed(sei) + Prefixed(idr)},
                  {33, false, Prefixed(slice)},
                  {66, false, Prefixed(slice) + std::string("\0\0\0\x40", 4)},  // a length past the frame
                  {100, true, Prefixed(kSps) + Prefixed(kPps) + Prefixed(idr)}};
  std::vector<CapturedFrame> frames;
  std::string error;
  // Times are offset by the base of 5000 ms. The kept frame from 100 ms therefore becomes 5100,
  // and the dropped frame at 66 leaves no gap in the output list.
  ASSERT_TRUE(RecordedFrames(video, 5000, &frames, &error)) << error;
  ASSERT_EQ(frames.size(), 3u) << "the damaged frame is left out";
  EXPECT_EQ(frames[0].payload, kStart + kSps + kStart + kPps + kStart + sei + kStart + idr);
  EXPECT_EQ(frames[1].payload, kStart + slice);
  EXPECT_EQ(frames[2].payload, kStart + kSps + kStart + kPps + kStart + idr) << "its own sets, not twice";
  EXPECT_EQ(frames[0].timestampMs, 5000u);
  EXPECT_EQ(frames[2].timestampMs, 5100u);
  // Header fields as read here: the signature at 0, the codec at 5, the payload size at 8, the
  // width and height at 16 and 18, and the frame type at 30.
  const std::string& header = frames[0].header;
  EXPECT_EQ(header.substr(0, 4), "PaVE");
  EXPECT_EQ(static_cast<uint8_t>(header[5]), kPaveCodecH264);
  EXPECT_EQ(ReadLe32(header, 8), frames[0].payload.size());
  EXPECT_EQ(ReadLe16(header, 16), 640);
  EXPECT_EQ(ReadLe16(header, 18), 360);
  EXPECT_EQ(static_cast<uint8_t>(header[30]), kPaveFrameI);
  EXPECT_EQ(static_cast<uint8_t>(frames[1].header[30]), kPaveFrameP);
}

TEST(RecordedFrames, Mpeg4KeyFramesGetTheirConfigurationAndOtherCodecsAreRefused) {
  MatroskaVideo video;
  video.codecId = "V_MPEG4/ISO/ASP";
  // A key frame without the configuration gets the codec-private bytes put in front of it. A key
  // frame that already starts with them stays as it is. Non-key frames are passed on unchanged.
  const std::string config("\0\0\1\xb0\x01\0\0\1\x20\x08", 10), vop("\0\0\1\xb6\x10", 5);
  video.codecPrivate = config;
  video.frames = {{0, true, vop}, {33, false, vop}, {66, true, config + vop}, {INT64_MAX, false, vop}};
  std::vector<CapturedFrame> frames;
  std::string error;
  ASSERT_TRUE(RecordedFrames(video, 0, &frames, &error)) << error;
  ASSERT_EQ(frames.size(), 3u) << "a time past 32 bits of milliseconds is damaged";
  EXPECT_EQ(frames[0].payload, config + vop);
  EXPECT_EQ(frames[1].payload, vop);
  EXPECT_EQ(frames[2].payload, config + vop);
  EXPECT_EQ(static_cast<uint8_t>(frames[0].header[5]), kPaveCodecMpeg4);

  video.codecId = "V_VP8";
  EXPECT_FALSE(RecordedFrames(video, 0, &frames, &error));
  EXPECT_EQ(error, "the recording's codec V_VP8 is not one the drone sends");
  video.codecId = "V_MPEG4/ISO/AVC";
  // A two-byte codec-private cannot hold a configuration record, so H.264 frames cannot be
  // converted and the whole call fails.
  video.codecPrivate = "\x01\x42";
  EXPECT_FALSE(RecordedFrames(video, 0, &frames, &error));
}

TEST(FlightVideo, ARecordingThatCannotBeReadIsLeftOutWithAWarning) {
  std::vector<std::string> warnings;
  // Each entry pairs a start time in milliseconds with a recording path. An unreadable file adds
  // one warning and no frames, and it does not fail the whole load.
  const std::vector<CapturedFrame> frames = LoadFlightVideo({{1000, "/nonexistent/flight-1.mkv"}}, &warnings);
  EXPECT_TRUE(frames.empty());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "cannot read the recording /nonexistent/flight-1.mkv; the flight plays without it");
}

}  // namespace
}  // namespace ornix::sim
