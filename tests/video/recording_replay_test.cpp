// A recording played back by the simulator with its flight log: what the recorder wrote comes
// back as the frames the drone sent (its flight figures' subtitle track skipped), and the replay
// sends them at the times they were received.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "recorded_file.h"
#include "sim/pave_header.h"
#include "sim/recorded_video.h"
#include "sim/simulator.h"
#include "support/loopback.h"
#include "video/stream_recorder.h"

namespace ornix {
namespace {

using testing::CapturedFrame;
using testing::CapturedH264Frames;

// One thirtieth of a second in nanoseconds, so 90 frames span three seconds at 30 frames per
// second.
constexpr int64_t kFrameNs = 33'333'333;
constexpr size_t kRecorded = 90;  // three seconds

// The NAL units of an H.264 byte stream that carry pictures, without the parameter sets and
// delimiters a parser may add or move.
std::vector<std::string> PictureUnits(const std::string& stream) {
  std::vector<size_t> starts;
  for (size_t i = 0; i + 3 <= stream.size(); ++i)
    if (stream.compare(i, 3, std::string("\0\0\1", 3)) == 0) starts.push_back(i + 3);
  std::vector<std::string> units;
  for (size_t k = 0; k < starts.size(); ++k) {
    size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : stream.size();
    while (end > starts[k] && stream[end - 1] == '\0') --end;  // a four-byte start code's zero
    // The unit type is the low five bits of the unit's first byte; types 7, 8 and 9 are left out.
    const int type = static_cast<uint8_t>(stream[starts[k]]) & 0x1F;
    if (type != 7 && type != 8 && type != 9) units.push_back(stream.substr(starts[k], end - starts[k]));
  }
  return units;
}

// Records the first 90 captured frames at fixed 33 ms steps, plus a flight-data subtitle on every
// fourth frame, one nanosecond after that frame's time.
std::string Record(const QTemporaryDir& folder, const std::vector<CapturedFrame>& captured) {
  const std::string path = folder.filePath("flight.mkv").toStdString();
  VideoFormat format;
  format.VideoWidth = 640;
  format.VideoHeight = 360;
  StreamRecorder recorder(path, format);
  EXPECT_FALSE(recorder.Failed()) << recorder.Failure();
  for (size_t i = 0; i < kRecorded; ++i) {
    recorder.DeliverFrame(reinterpret_cast<const uint8_t*>(captured[i].bytes.data()),
                          captured[i].bytes.size(), static_cast<int64_t>(i) * kFrameNs, captured[i].keyFrame);
    if (i % 4 == 0)
      recorder.ShowFlightData("BAT  0" + std::to_string(i), static_cast<int64_t>(i) * kFrameNs + 1);
  }
  recorder.Finish();
  std::string error;
  // Frames 0, 4, …, 88 get a subtitle, which makes 23 entries: (90 + 3) / 4 = 23.
  EXPECT_EQ(testing::ReadSubtitles(path, &error).size(), (kRecorded + 3) / 4) << error;
  EXPECT_EQ(recorder.FramesWritten(), kRecorded);
  return path;
}

TEST(RecordingReplay, ARecordingReadsBackAsTheFramesReceivedAtTheirTimes) {
  QTemporaryDir folder;
  const std::vector<CapturedFrame> captured = CapturedH264Frames();
  const std::string path = Record(folder, captured);

  std::vector<sim::CapturedFrame> frames;
  std::string error;
  ASSERT_TRUE(sim::LoadRecordedFrames(path, 1000, &frames, &error)) << error;
  ASSERT_EQ(frames.size(), kRecorded);
  for (size_t i = 0; i < kRecorded; ++i) {
    // Byte 30 of the replayed header must mark a key frame exactly when the captured frame was
    // one.
    EXPECT_EQ(frames[i].header[30] == sim::kPaveFrameI, captured[i].keyFrame) << i;
    // The times start at the 1000 ms passed above; frame 3 gives 1000 + 99, since integer division
    // drops the fraction, and the 1 ms tolerance covers that.
    EXPECT_NEAR(frames[i].timestampMs, 1000 + i * kFrameNs / 1'000'000, 1) << i;
    // Only picture units are compared, so the recorder may add or move parameter sets without
    // failing the test.
    EXPECT_EQ(PictureUnits(frames[i].payload), PictureUnits(captured[i].bytes)) << i;
    if (captured[i].keyFrame) {
      EXPECT_EQ(static_cast<uint8_t>(frames[i].payload[4]) & 0x1F, 7)
          << "a key frame starts with its sequence set";
    }
  }
}

TEST(RecordingReplay, TheSimulatorSendsAFlightsRecordingAtItsTimeInTheLog) {
  QTemporaryDir folder;
  const std::vector<CapturedFrame> captured = CapturedH264Frames();
  const std::string recording = Record(folder, captured);
  // The log names the file as the program wrote it elsewhere: it is found beside the log.
  const std::string log = folder.filePath("flight.log").toStdString();
  std::ofstream(log) << "# ornix-flight flight log 1\n"
                        "0 NAV state=0f8004f5 bat=80 alt=1000 pitch=0 roll=0 yaw=0 vx=0 vy=0 vz=0 hdg=0\n"
                        "500 REC /elsewhere/flight.mkv\n"
                        "300 NAV state=0f8004f5 bat=80 alt=1100 pitch=0 roll=0 yaw=0 vx=0 vy=0 vz=0 hdg=0\n";
  std::vector<sim::CapturedFrame> expected;
  std::string error;
  // This load uses a base of 0, but only the payloads are compared below.
  ASSERT_TRUE(sim::LoadRecordedFrames(recording, 0, &expected, &error)) << error;

  sim::SimOptions options;
  options.address = "127.0.4.70";
  options.replayFile = log;
  sim::Simulator simulator(options);
  ASSERT_TRUE(simulator.Start(&error)) << error;
  EXPECT_TRUE(simulator.warnings().empty());
  const auto started = std::chrono::steady_clock::now();
  const std::vector<testing::StreamFrame> received = testing::ReadVideo("127.0.4.70", kRecorded);
  ASSERT_EQ(received.size(), kRecorded);
  for (size_t i = 0; i < kRecorded; ++i) EXPECT_EQ(received[i].payload, expected[i].payload) << i;
  using std::chrono::milliseconds;
  // Measured from just after Start, the first frame must arrive no earlier than 450 ms, leaving 50
  // ms of slack under the 500 in the log.
  const auto first = std::chrono::duration_cast<milliseconds>(received.front().arrival - started).count();
  const auto span =
      std::chrono::duration_cast<milliseconds>(received.back().arrival - received.front().arrival);
  EXPECT_GE(first, 450) << "the recording began 500 ms into the flight";
  // 89 intervals of 33.3 ms make about 2964 ms, and arrival jitter may move that by up to 300 ms.
  EXPECT_NEAR(static_cast<double>(span.count()), (kRecorded - 1) * 33.3, 300) << "the frames keep their pace";
}

}  // namespace
}  // namespace ornix
