// The recording against a real muxer and file: every frame received is in the file at its time,
// with the flight figures shown as subtitles beside it; a file whose writer was killed still plays,
// subtitles included; a file that cannot be written stops the recording with a reason.
#include "video/stream_recorder.h"

#include <fcntl.h>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "encoded_stream.h"
#include "recorded_file.h"
#include "support/wait_until.h"
#include "video/gstreamer_init.h"

extern char** environ;

namespace ornix {
namespace {

using testing::CapturedFrame;
using testing::CapturedH264Frames;
using testing::PlayedFile;
using testing::PlayFile;
using testing::ReadSubtitles;
using testing::SubtitleRead;
using testing::WaitUntil;

constexpr int64_t kFrameNs = 33'333'333;  // the drone's 30 frames per second
constexpr int64_t kMs = 1'000'000;

VideoFormat Captured360p() {
  VideoFormat format;
  format.VideoWidth = 640;
  format.VideoHeight = 360;
  return format;
}

void Deliver(StreamRecorder& recorder, const CapturedFrame& frame, int64_t arrivalNs) {
  recorder.DeliverFrame(reinterpret_cast<const uint8_t*>(frame.bytes.data()), frame.bytes.size(), arrivalNs,
                        frame.keyFrame);
}

// Thirty seconds of the drone's stream, recorded faster than real time with the arrival times of
// real time: the captured stream over and over, after two predicted frames that cannot start a file.
TEST(StreamRecorderTest, ThirtySecondsOfTheStreamPlayBackFrameForFrameAtTheirArrivalTimes) {
  QTemporaryDir folder;
  const std::string path = folder.filePath("thirty.mkv").toStdString();
  const std::vector<CapturedFrame> frames = CapturedH264Frames();
  ASSERT_EQ(frames.size(), 517u);
  ASSERT_TRUE(frames[0].keyFrame);
  constexpr size_t kRecorded = 900;
  {
    StreamRecorder recorder(path, Captured360p());
    ASSERT_FALSE(recorder.Failed()) << recorder.Failure();
    Deliver(recorder, frames[1], 0);
    Deliver(recorder, frames[2], kFrameNs);
    const int64_t start = 2 * kFrameNs;
    for (size_t i = 0; i < kRecorded; ++i) {
      // Faster than the drone, never faster than the disk: the queue would call that a slow disk.
      ASSERT_TRUE(WaitUntil([&] { return i < recorder.FramesWritten() + 200; }));
      Deliver(recorder, frames[i % frames.size()], start + static_cast<int64_t>(i) * kFrameNs);
    }
    recorder.Finish();
    EXPECT_FALSE(recorder.Failed()) << recorder.Failure();
    EXPECT_EQ(recorder.FramesWritten(), kRecorded);
  }
  const PlayedFile played = PlayFile(path);
  EXPECT_EQ(played.error, "");
  EXPECT_EQ(played.frames, kRecorded);
  // Millisecond time stamps in the file.
  EXPECT_NEAR(static_cast<double>(played.lastPtsNs), static_cast<double>((kRecorded - 1) * kFrameNs), 1e6);
}

void ExpectSubtitles(const std::string& path, const std::vector<SubtitleRead>& expected) {
  std::string error;
  const std::vector<SubtitleRead> read = ReadSubtitles(path, &error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(read.size(), expected.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].text, expected[i].text) << i;
    // Millisecond time stamps in the file.
    EXPECT_NEAR(static_cast<double>(read[i].timeNs), static_cast<double>(expected[i].timeNs), 1e6) << i;
    EXPECT_NEAR(static_cast<double>(read[i].durationNs), static_cast<double>(expected[i].durationNs), 1e6)
        << i;
  }
}

// Figures a few times a second for two seconds, then none while the video goes on: each update
// is an entry from its time on the video's timeline until the next, those shown before the first
// frame start it, and the last ones leave the screen a second after they came. The video is what
// was received.
TEST(StreamRecorderTest, TheFlightFiguresShownBecomeSubtitlesAtTheirTimesBesideEveryFrame) {
  QTemporaryDir folder;
  const std::string path = folder.filePath("figures.mkv").toStdString();
  const std::vector<CapturedFrame> frames = CapturedH264Frames();
  constexpr size_t kRecorded = 120;
  const int64_t start = 10'000 * kMs;  // the first frame's arrival
  std::vector<SubtitleRead> shown;
  {
    StreamRecorder recorder(path, Captured360p());
    ASSERT_FALSE(recorder.Failed()) << recorder.Failure();
    recorder.ShowFlightData("before the video", start - 50 * kMs);
    shown.push_back({0, 0, "before the video"});
    for (size_t i = 0; i < kRecorded; ++i) {
      const int64_t frameNs = static_cast<int64_t>(i) * kFrameNs;
      Deliver(recorder, frames[i], start + frameNs);
      if (i % 8 == 4 && i < 60) {
        const std::string text = "HDG  00" + std::to_string(i % 10) + "\nBAT  0" + std::to_string(i);
        recorder.ShowFlightData(text, start + frameNs + 2 * kMs);
        shown.back().durationNs = frameNs + 2 * kMs - shown.back().timeNs;
        shown.push_back({frameNs + 2 * kMs, SubtitleTimeline::kMaxShownNs, text});
      }
    }
    recorder.Finish();
    EXPECT_FALSE(recorder.Failed()) << recorder.Failure();
  }
  ExpectSubtitles(path, shown);
  const PlayedFile played = PlayFile(path);
  EXPECT_EQ(played.error, "");
  EXPECT_EQ(played.frames, kRecorded);
}

// The muxer writes a frame once every track has passed its time: frames must not wait for
// figures, which come a few times a second at best, or not at all while the telemetry is lost.
TEST(StreamRecorderTest, FramesReachTheFileAtOnceWhetherFiguresComeOrNot) {
  QTemporaryDir folder;
  const std::string path = folder.filePath("at-once.mkv").toStdString();
  const std::vector<CapturedFrame> frames = CapturedH264Frames();
  StreamRecorder recorder(path, Captured360p());
  ASSERT_FALSE(recorder.Failed()) << recorder.Failure();
  uintmax_t bytes = 0;
  for (const bool figures : {false, true}) {
    for (size_t i = bytes ? 60 : 0, end = i + 60; i < end; ++i) {
      const int64_t arrivalNs = static_cast<int64_t>(i) * kFrameNs;
      Deliver(recorder, frames[i], arrivalNs);
      if (figures && i % 4 == 0) recorder.ShowFlightData("figures", arrivalNs + kMs);
      bytes += frames[i].bytes.size();
    }
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::file_size(path) >= bytes; }))
        << (figures ? "with" : "without") << " figures: " << std::filesystem::file_size(path)
        << " bytes in the file, " << bytes << " received";
  }
  recorder.Finish();
}

// The drone's other codec goes through its own parser into the same kind of file.
TEST(StreamRecorderTest, AnMpeg4StreamPlaysBackFrameForFrame) {
  QTemporaryDir folder;
  const std::string path = folder.filePath("mpeg4.mkv").toStdString();
  const auto encoded = testing::EncodeTestPicture("avenc_mpeg4 gop-size=15", 640, 360, 60);
  ASSERT_EQ(encoded.size(), 60u);
  const VideoFormat format = Captured360p().AsMpeg4();
  {
    StreamRecorder recorder(path, format);
    ASSERT_FALSE(recorder.Failed()) << recorder.Failure();
    for (size_t i = 0; i < encoded.size(); ++i)
      Deliver(recorder, {encoded[i].payload, encoded[i].key}, static_cast<int64_t>(i) * kFrameNs);
    recorder.Finish();
    EXPECT_FALSE(recorder.Failed()) << recorder.Failure();
  }
  const PlayedFile played = PlayFile(path);
  EXPECT_EQ(played.error, "");
  EXPECT_EQ(played.frames, encoded.size());
}

TEST(StreamRecorderTest, AFileThatCannotBeOpenedFailsAtOnceAndTakesNoFrames) {
  StreamRecorder recorder("/nonexistent/folder/x.mkv", Captured360p());
  EXPECT_TRUE(recorder.Failed());
  EXPECT_NE(recorder.Failure(), "");
  Deliver(recorder, CapturedH264Frames()[0], 0);
  recorder.Finish();
  EXPECT_EQ(recorder.FramesWritten(), 0u);
}

// While it lives, the process's registry lacks `factory`'s element, as a system without the
// package that brings it does.
class HiddenElement {
 public:
  explicit HiddenElement(const char* factory) {
    InitGStreamer();
    feature_ = gst_registry_lookup_feature(gst_registry_get(), factory);
    if (feature_) gst_registry_remove_feature(gst_registry_get(), feature_);
  }
  ~HiddenElement() {
    if (!feature_) return;
    gst_registry_add_feature(gst_registry_get(), feature_);
    gst_object_unref(feature_);
  }
  bool Hidden() const { return feature_ != nullptr; }

 private:
  GstPluginFeature* feature_ = nullptr;
};

TEST(StreamRecorderTest, AMissingElementIsNamedWithThePackageThatBringsIt) {
  QTemporaryDir folder;
  const VideoFormat mpeg4 = Captured360p().AsMpeg4();
  const struct {
    const char* hidden;
    VideoFormat format;
    std::string failure;
  } cases[] = {
      {"h264parse", Captured360p(),
       "The recording could not be set up: the GStreamer element h264parse is missing (Debian package "
       "gstreamer1.0-plugins-bad)."},
      {"mpeg4videoparse", mpeg4,
       "The recording could not be set up: the GStreamer element mpeg4videoparse is missing (Debian "
       "package gstreamer1.0-plugins-bad)."},
      {"matroskamux", Captured360p(),
       "The recording could not be set up: the GStreamer element matroskamux is missing (Debian package "
       "gstreamer1.0-plugins-good)."},
  };
  for (const auto& c : cases) {
    const std::string path = folder.filePath(c.hidden).toStdString();
    {
      HiddenElement hidden(c.hidden);
      ASSERT_TRUE(hidden.Hidden()) << c.hidden;
      StreamRecorder recorder(path, c.format);
      EXPECT_TRUE(recorder.Failed());
      EXPECT_EQ(recorder.Failure(), c.failure);
      Deliver(recorder, CapturedH264Frames()[0], 0);
      recorder.Finish();
      EXPECT_EQ(recorder.FramesWritten(), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << c.hidden;
    StreamRecorder restored(path, c.format);
    EXPECT_FALSE(restored.Failed()) << "the element is back: " << restored.Failure();
  }
}

TEST(StreamRecorderTest, AFullDiskStopsTheRecordingWithItsReason) {
  StreamRecorder recorder("/dev/full", Captured360p());
  ASSERT_FALSE(recorder.Failed()) << "a full disk takes the file but not its bytes";
  const std::vector<CapturedFrame> frames = CapturedH264Frames();
  size_t delivered = 0;
  ASSERT_TRUE(WaitUntil([&] {
    if (delivered < frames.size())
      Deliver(recorder, frames[delivered], static_cast<int64_t>(delivered) * kFrameNs);
    ++delivered;
    return recorder.Failed();
  }));
  EXPECT_NE(recorder.Failure().find("space"), std::string::npos) << recorder.Failure();
  const uint64_t written = recorder.FramesWritten();
  Deliver(recorder, frames[0], static_cast<int64_t>(delivered) * kFrameNs);
  recorder.Finish();
  EXPECT_EQ(recorder.FramesWritten(), written);
}

// A named pipe that nobody reads is a disk that takes nothing more once its buffer is full.
TEST(StreamRecorderTest, ADiskThatDoesNotKeepUpStopsTheRecordingWhileFramesKeepComing) {
  QTemporaryDir folder;
  const std::string path = folder.filePath("stuck.mkv").toStdString();
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  StreamRecorder recorder(path, Captured360p());
  ASSERT_FALSE(recorder.Failed()) << recorder.Failure();
  const std::vector<CapturedFrame> frames = CapturedH264Frames();
  size_t delivered = 0;
  ASSERT_TRUE(WaitUntil([&] {
    for (int i = 0; i < 10; ++i, ++delivered)
      Deliver(recorder, frames[delivered % frames.size()], static_cast<int64_t>(delivered) * kFrameNs);
    return recorder.Failed();
  }));
  EXPECT_EQ(recorder.Failure(), "The recording stopped: the disk does not keep up with the video");

  // The disk comes back: what was taken is written and the file closes.
  std::thread drain([reader] {
    char bytes[65536];
    for (ssize_t n; (n = read(reader, bytes, sizeof bytes)) != 0;)
      if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  recorder.Finish();
  drain.join();
  close(reader);
}

// The writer is a program of its own, killed without warning once its frames and figures are in
// the file.
TEST(StreamRecorderTest, AFileWhoseWriterWasKilledPlaysUpToTheLastFrameWritten) {
  QTemporaryDir folder;
  const std::string path = folder.filePath("killed.mkv").toStdString();
  const std::string writer = ORNIX_BINARY_DIR "/tests/video/recording_writer";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const char* argv[] = {writer.c_str(), path.c_str(), "100", nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, writer.c_str(), &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  FILE* lines = fdopen(out[0], "r");
  unsigned written = 0;
  const bool told = std::fscanf(lines, "written %u", &written) == 1;
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  std::fclose(lines);
  ASSERT_TRUE(told);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ASSERT_EQ(written, 100u);

  const PlayedFile played = PlayFile(path);
  EXPECT_EQ(played.error, "");
  EXPECT_EQ(played.frames, written);
  // The writer showed figures every fourth frame: all are there but those still on screen when
  // it was killed, each until the next.
  std::vector<SubtitleRead> shown;
  for (unsigned i = 0; i + 4 < written; i += 4)
    shown.push_back({i * kFrameNs + kMs, 4 * kFrameNs, "figures " + std::to_string(i)});
  ExpectSubtitles(path, shown);
}

}  // namespace
}  // namespace ornix
