/*
 * Tests of the video graph from decoder lookup to painted pictures. The fixture puts a loopback
 * TCP listener in the drone's place, and the test thread runs both the dispatcher's hand-overs and
 * Qt's events. Start registers a callback that records each socket event and passes it to
 * WMVideoSocket. AcceptWhenConnected pumps until the connection is reported, then accepts it. Send
 * writes whole frames and pumps until each is delivered and nearly decoded. Each test then checks
 * the graph's statistics, the window's pixels or the log file's lines.
 */
#include "video/video_graph.h"

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/debug_log.h"
#include "support/fake_clock.h"
#include "support/loopback.h"
#include "support/manual_dispatcher.h"
#include "support/wait_until.h"
#include "video/encoded_stream.h"
#include "video/frame_streams.h"
#include "video/gstreamer_init.h"
#include "video/live_source.h"
#include "video/picture_convert.h"
#include "video/video_decoders.h"
#include "video/video_window.h"

namespace ornix {
namespace {

using namespace std::chrono_literals;

TEST(VideoDecoders, BothFormatsAreDecodableHereHighestRankFirst) {
  // An empty result means both formats have a decoder; each list comes back with its preferred
  // decoder first, and the MPEG-4 list must never offer the H.264 decoder.
  EXPECT_EQ(CheckVideoDecoders(), "");
  VideoFormat h264;
  const VideoFormat mpeg4 = VideoFormat{}.AsMpeg4();
  const auto h264Decoders = DecodersFor(h264);
  ASSERT_FALSE(h264Decoders.empty());
  EXPECT_EQ(h264Decoders.front(), "avdec_h264");
  const auto mpeg4Decoders = DecodersFor(mpeg4);
  ASSERT_FALSE(mpeg4Decoders.empty());
  EXPECT_EQ(mpeg4Decoders.front(), "avdec_mpeg4");
  for (const std::string& name : mpeg4Decoders) EXPECT_NE(name, "avdec_h264");
}

// The first frame completes the graph on the window thread; loading the decoder's code there
// held that thread for 0.1 s, so the graph has it loaded as soon as it exists.
TEST(VideoGraphStartUp, LoadsTheDecodersBeforeAnyVideoStarts) {
  InitGStreamer();
  // The registry lookup and the feature's plugin each come with a reference, so both are released
  // before the answer is returned.
  const auto pluginLoaded = [](const std::string& decoder) {
    GstPluginFeature* feature = gst_registry_lookup_feature(gst_registry_get(), decoder.c_str());
    if (!feature) return false;
    GstPlugin* plugin = gst_plugin_feature_get_plugin(feature);
    const bool loaded = plugin && gst_plugin_is_loaded(plugin);
    if (plugin) gst_object_unref(plugin);
    gst_object_unref(feature);
    return loaded;
  };
  const std::vector<std::string> h264Decoders = DecodersFor(VideoFormat{});
  const std::vector<std::string> mpeg4Decoders = DecodersFor(VideoFormat{}.AsMpeg4());
  ASSERT_FALSE(h264Decoders.empty() || mpeg4Decoders.empty());
  const std::string& h264 = h264Decoders.front();
  const std::string& mpeg4 = mpeg4Decoders.front();
  // If another test already loaded the plugins, building the graph here would prove nothing.
  if (pluginLoaded(h264) || pluginLoaded(mpeg4))
    GTEST_SKIP() << "an earlier test of this process loaded them";

  testing::FakeClock clock;
  DebugLog log{clock, NumberFormat{}};
  TVideoWindow window;
  VideoGraph graph{window, log};
  // Only the graph is built and no video is started, so the plugins can only have been loaded by
  // its construction.
  EXPECT_TRUE(testing::WaitUntil([&] { return pluginLoaded(h264) && pluginLoaded(mpeg4); }, 10s));
}

TEST(LiveSourceOutput, DropsFramesWhileThePipelineIsNotPlaying) {
  LiveSourceOutput output;
  const uint8_t frame[] = {0, 0, 0, 1, 0x65, 0x88};
  // A new output is not playing, so this frame counts as dropped.
  output.DeliverFrame(frame, sizeof frame, 1, true);
  EXPECT_EQ(output.DroppedCount(), 1u);
  output.SetPlaying(true);
  output.SetPlaying(false);
  // Going back to not playing drops again: two dropped in all and none delivered.
  output.DeliverFrame(frame, sizeof frame, 2, true);
  EXPECT_EQ(output.DeliveredCount(), 0u);
  EXPECT_EQ(output.DroppedCount(), 2u);
}

// A video window, the graph and a drone's video port on loopback; the test thread is the window
// thread and pumps both the hand-overs and Qt's events.
class VideoGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log is written to the fixture's own file, which Log reads back for the "T5555v" lines.
    ASSERT_TRUE(log.Restart(logPath, kLogTcp5555Video));
    window.resize(640, 360);
    window.show();
  }
  // Hand-overs still queued at the end of a test are discarded.
  void TearDown() override { dispatcher.DropAll(); }

  std::string Start(const std::string& address) {
    return graph.BStartVideo(address, dispatcher, [this](SocketEvent code) {
      events.push_back(code);
      // graphStarted is added as a number, so started counts the starts across all events.
      const VideoSocketResult result = graph.WMVideoSocket(code);
      if (!result.error.empty()) errors.push_back(result.error);
      started += result.graphStarted;
    });
  }
  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    return testing::WaitUntil(
        [&] {
          // Each poll runs the queued hand-overs, as the window thread would, before checking the
          // condition.
          dispatcher.RunPending();
          return done();
        },
        timeout);
  }
  int AcceptWhenConnected(testing::TcpListener& drone) {
    // Only events after this call count, so a SOCK_CONNECTED from an earlier start cannot satisfy
    // the wait.
    const size_t before = events.size();
    EXPECT_TRUE(Pump([&] {
      return std::count(events.begin() + static_cast<long>(before), events.end(), SOCK_CONNECTED) > 0;
    }));
    return drone.Accept();
  }
  // Sends whole frames one at a time, keeping the decoder no more than a few frames behind.
  void Send(int fd, const std::string& stream, const std::vector<testing::ChainedFrame>& frames,
            size_t count) {
    // Counts are taken relative to this call, so Send can be called again on the same graph.
    const uint64_t base = graph.Stats().delivered;
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
      const size_t end = frames[i].payloadOffset + frames[i].payloadSize;
      // Writing from the end of the last payload to the end of this one sends frame i's header
      // together with its payload.
      ASSERT_TRUE(testing::WriteAll(fd, stream.data() + at, end - at));
      at = end;
      ASSERT_TRUE(Pump([&] {
        const VideoStats stats = graph.Stats();
        // Waits for exactly this frame to be delivered, with at most 4 delivered frames not yet
        // decoded.
        return stats.delivered == base + i + 1 && stats.delivered - stats.decoded <= 4;
      })) << "frame "
          << i << ": delivered " << graph.Stats().delivered << ", decoded " << graph.Stats().decoded;
    }
  }
  std::string Log() {
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  QTemporaryDir folder;
  // Members are built in the order they are declared: folder comes before logPath, and window and
  // log come before the graph that is given both.
  std::string logPath = (folder.path() + "/video.log").toStdString();
  testing::FakeClock clock;
  DebugLog log{clock, NumberFormat{}};
  testing::ManualDispatcher dispatcher;
  TVideoWindow window;
  VideoGraph graph{window, log};
  std::vector<SocketEvent> events;
  std::vector<std::string> errors;
  int started = 0;
};

TEST_F(VideoGraphTest, CapturedStreamIsDecodedFrameForFrameAndPainted) {
  const std::string stream = testing::ReadFixture("video-h264-517frames.pave");
  const auto frames = testing::WalkChain(stream);
  ASSERT_EQ(frames.size(), 517u);
  testing::TcpListener drone("127.0.4.50", 5555);
  ASSERT_EQ(Start("127.0.4.50:5555"), "");
  // Connecting alone does not start the graph; it starts from the stream's data.
  EXPECT_FALSE(graph.Running());
  const int fd = AcceptWhenConnected(drone);
  ASSERT_GE(fd, 0);

  Send(fd, stream, frames, frames.size());
  ASSERT_TRUE(Pump([&] { return graph.Stats().decoded == 517; }));
  EXPECT_TRUE(Pump([&] { return window.PaintedCount() > 0; }));
  const VideoStats stats = graph.Stats();
  EXPECT_EQ(stats.delivered, 517u);
  EXPECT_EQ(stats.decoded, 517u) << "the decoder holds no frame back";
  EXPECT_GT(stats.latencyMedianMs, 0);
  EXPECT_TRUE(graph.Running());
  EXPECT_EQ(graph.DecoderName(), "avdec_h264");
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(errors.empty()) << errors.front();
  // One connection should give exactly these three events, in this order.
  EXPECT_EQ(events, (std::vector<SocketEvent>{SOCK_CONNECTING, SOCK_CONNECTED, SOCK_DATA}));

  const std::string text = Log();
  for (const char* line :
       {"T5555v : request to start video source filter", "T5555v : video source filter thread started",
        "T5555v : request to connect socket", "T5555v : socket connected", "T5555v : video stream received"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  testing::CloseSocket(fd);
}

TEST_F(VideoGraphTest, PictureAdjustmentsReachTheRunningPipeline) {
  EXPECT_FALSE(graph.HasRenderer());
  // Without a renderer there is no range to report.
  EXPECT_FALSE(graph.GetRange(PictureAdjustment::Brightness));
  const std::string stream = testing::ReadFixture("video-h264-5frames-header68.pave");
  const auto frames = testing::WalkChain(stream);
  testing::TcpListener drone("127.0.4.51", 5555);
  ASSERT_EQ(Start("127.0.4.51:5555"), "");
  const int fd = AcceptWhenConnected(drone);
  Send(fd, stream, frames, frames.size());
  ASSERT_TRUE(graph.HasRenderer());

  struct Case {
    PictureAdjustment adjustment;
    AdjustmentRange range;
  };
  for (const Case& c :
       {Case{PictureAdjustment::Brightness, {-1, 1, 0}}, Case{PictureAdjustment::Contrast, {0, 2, 1}},
        Case{PictureAdjustment::Hue, {-1, 1, 0}}, Case{PictureAdjustment::Saturation, {0, 2, 1}}}) {
    const auto range = graph.GetRange(c.adjustment);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->minimum, c.range.minimum);
    EXPECT_EQ(range->maximum, c.range.maximum);
    EXPECT_EQ(range->defaultValue, c.range.defaultValue);
  }
  // Samples every seventh pixel in both directions and counts those whose colour channels differ
  // by more than 8, which marks them as coloured rather than grey.
  const auto colouredSamples = [&] {
    QImage shot(window.size(), QImage::Format_RGB32);
    window.render(&shot);
    int coloured = 0;
    for (int y = 0; y < shot.height(); y += 7)
      for (int x = 0; x < shot.width(); x += 7) {
        const QColor c = shot.pixelColor(x, y);
        coloured += std::abs(c.red() - c.green()) > 8 || std::abs(c.green() - c.blue()) > 8;
      }
    return coloured;
  };
  ASSERT_TRUE(Pump([&] { return window.HasPicture(); }));
  EXPECT_GT(colouredSamples(), 20) << "the captured picture has colour";
  // Saturation 0 makes the picture grey: red, green and blue equal everywhere.
  graph.Set(PictureAdjustment::Saturation, 0);
  const uint64_t painted = window.PaintedCount();
  Send(fd, stream, frames, 1);  // the stream's I-frame again, numbered as before: passed as a key frame
  // Once every frame is decoded and the window has run, the newest picture is on screen.
  ASSERT_TRUE(Pump([&] {
    const VideoStats stats = graph.Stats();
    return stats.decoded == stats.delivered && window.PaintedCount() > painted;
  }));
  QCoreApplication::processEvents();
  EXPECT_EQ(colouredSamples(), 0);
  testing::CloseSocket(fd);
}

TEST_F(VideoGraphTest, RestartMakesAFreshSourceThatLearnsTheNewFormat) {
  const std::string h264 = testing::ReadFixture("video-h264-517frames.pave");
  const auto h264Frames = testing::WalkChain(h264);
  testing::TcpListener drone("127.0.4.52", 5555);
  ASSERT_EQ(Start("127.0.4.52:5555"), "");
  const int first = AcceptWhenConnected(drone);
  Send(first, h264, h264Frames, 30);
  EXPECT_EQ(graph.DecoderName(), "avdec_h264");

  // The drone switched to MPEG-4 part 2: the next start learns it from the stream.
  const auto encoded = testing::EncodeTestPicture("avenc_mpeg4 gop-size=15", 640, 360, 30);
  ASSERT_EQ(encoded.size(), 30u);
  const std::string mpeg4 = testing::FrameEncodedStream(encoded, 3, 640, 360);
  const auto mpeg4Frames = testing::WalkChain(mpeg4);
  // Cleared so that the comparison further down sees only the second start's events.
  events.clear();
  ASSERT_EQ(Start("127.0.4.52:5555"), "");
  EXPECT_FALSE(graph.Running());
  const int second = AcceptWhenConnected(drone);
  ASSERT_GE(second, 0);

  // The old source let go of its connection.
  char byte;
  timeval wait{2, 0};
  // The two-second receive timeout keeps the check from blocking if the old source still held the
  // connection.
  setsockopt(first, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  EXPECT_LE(recv(first, &byte, 1, 0), 0);

  Send(second, mpeg4, mpeg4Frames, mpeg4Frames.size());
  ASSERT_TRUE(Pump([&] { return graph.Stats().decoded == 30; }));
  EXPECT_EQ(graph.DecoderName(), "avdec_mpeg4");
  EXPECT_EQ(graph.Stats().delivered, 30u);
  EXPECT_EQ(events, (std::vector<SocketEvent>{SOCK_CONNECTING, SOCK_CONNECTED, SOCK_DATA}));
  // One graph start for each Start.
  EXPECT_EQ(started, 2);
  EXPECT_TRUE(errors.empty());
  ASSERT_TRUE(Pump([&] { return window.HasPicture(); }));
  testing::CloseSocket(first);
  testing::CloseSocket(second);
}

// How far `shot`'s `area` is from `picture` scaled to fill it: the largest difference of a colour
// component.
int Difference(const QImage& shot, const QRect& area, const QImage& picture) {
  QImage expected(shot.size(), QImage::Format_RGB32);
  // 256 is above any difference of colour components, so a failed scale always fails the check.
  if (!ScalePicture(picture, expected, area, area)) return 256;
  int largest = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb a = shot.pixel(x, y), b = expected.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
    }
  return largest;
}

TEST_F(VideoGraphTest, PicturesArePaintedScaledToTheWindowAndFollowItsResizes) {
  const std::string stream = testing::ReadFixture("video-h264-517frames.pave");
  const auto frames = testing::WalkChain(stream);
  uint64_t painted = 0;
  QImage lastPicture;
  window.SetPaintObserver([&](const VideoPicture& picture, int64_t) {
    ++painted;
    lastPicture = picture.image;
  });
  window.resize(400, 300);  // the 640 x 360 picture fits at (0, 37) 400 x 225
  testing::TcpListener drone("127.0.4.54", 5555);
  ASSERT_EQ(Start("127.0.4.54:5555"), "");
  const int fd = AcceptWhenConnected(drone);
  Send(fd, stream, frames, 10);
  ASSERT_TRUE(Pump([&] { return painted > 0; }));
  QImage shot = window.grab().toImage();
  EXPECT_EQ(lastPicture.size(), QSize(640, 360));
  EXPECT_LE(Difference(shot, QRect(0, 37, 400, 225), lastPicture), 2);
  // The black bars above and below the picture: 75 rows split top and bottom.
  EXPECT_EQ(shot.pixelColor(200, 20), QColor(Qt::black));
  EXPECT_EQ(shot.pixelColor(200, 280), QColor(Qt::black));

  // Larger than the picture, and bars left and right.
  window.resize(1000, 450);
  const uint64_t paintedBefore = painted;
  // Continues the stream straight after the tenth frame, so the decoder sees an unbroken sequence.
  std::string rest = stream.substr(frames[9].payloadOffset + frames[9].payloadSize);
  auto restFrames = testing::WalkChain(rest);
  Send(fd, rest, restFrames, 10);
  ASSERT_TRUE(Pump([&] { return painted > paintedBefore; }));
  shot = window.grab().toImage();
  EXPECT_LE(Difference(shot, QRect(100, 0, 800, 450), lastPicture), 2);
  EXPECT_EQ(shot.pixelColor(50, 225), QColor(Qt::black));
  EXPECT_EQ(shot.pixelColor(950, 225), QColor(Qt::black));
  window.SetPaintObserver(nullptr);
  testing::CloseSocket(fd);
}

TEST_F(VideoGraphTest, AFirstFrameWithAnImpossibleSizeIsSkippedCountedAndLogged) {
  const std::string stream = testing::ReadFixture("video-h264-5frames-header68.pave");
  const auto frames = testing::WalkChain(stream);
  testing::FrameSpec damaged;
  damaged.width = 65535;
  damaged.height = 65535;
  damaged.payload = stream.substr(frames[0].payloadOffset, frames[0].payloadSize);
  // The damaged frame goes ahead of the whole fixture, and everything is sent in a single write.
  const std::string sent = testing::MakeFrame(damaged) + stream;
  testing::TcpListener drone("127.0.4.56", 5555);
  ASSERT_EQ(Start("127.0.4.56:5555"), "");
  const int fd = AcceptWhenConnected(drone);
  ASSERT_TRUE(testing::WriteAll(fd, sent.data(), sent.size()));
  // The frames after it set the format and are decoded.
  ASSERT_TRUE(Pump([&] { return graph.Stats().decoded == frames.size(); }));
  EXPECT_EQ(graph.Stats().reception.badSize, 1u);
  graph.LogStats();
  // Logging the statistics twice checks that the skipped frame is reported only once.
  graph.LogStats();
  const std::string text = Log();
  const std::string line = "T5555v : 1 frame(s) skipped, damaged header: picture size 65535 x 65535";
  EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_EQ(text.find(line), text.rfind(line)) << "told once";
  EXPECT_NE(text.find("bad-size=1 fresh-decoders=0"), std::string::npos) << "in the statistics line";
  testing::CloseSocket(fd);
}

TEST_F(VideoGraphTest, BadAddressStartsNoReceiver) {
  // An address without a port is refused at once, and no socket event follows within 300 ms.
  EXPECT_EQ(Start("127.0.4.53"), "Invalid video address \"127.0.4.53\"");
  EXPECT_FALSE(Pump([&] { return !events.empty(); }, 300ms));
}

// Frames behind valid headers whose payloads make the decoder expect reordered frames (random
// payloads sometimes do; a stream with B-frames always does) teach it a reordering delay that it
// never unlearns: every picture after them would wait for one or more later frames. The clean
// frames that follow must be shown as soon as they are decoded again within 2 s.
TEST_F(VideoGraphTest, AfterFramesThatTeachTheDecoderADelayThePictureIsBackToItsLatencyWithinTwoSeconds) {
  const std::string stream = testing::ReadFixture("video-h264-517frames.pave");
  const auto frames = testing::WalkChain(stream);
  // B-frames make this encoder's stream reordered, which teaches the decoder the delay under test.
  const auto reordered = testing::EncodeTestPicture(
      "x264enc bframes=2 b-adapt=false key-int-max=15 ! video/x-h264,stream-format=byte-stream,alignment=au",
      640, 360, 90);
  testing::TcpListener drone("127.0.4.55", 5555);
  ASSERT_EQ(Start("127.0.4.55:5555"), "");
  const int fd = AcceptWhenConnected(drone);
  // Frames are numbered from 1 in the order sent, whatever their number was in the capture.
  uint32_t number = 1;
  const auto send = [&](const std::string& payload, uint8_t type, std::chrono::milliseconds pause = 33ms) {
    testing::FrameSpec spec;
    spec.number = number++;
    spec.type = type;
    spec.payload = payload;
    const std::string bytes = testing::MakeFrame(spec);
    ASSERT_TRUE(testing::WriteAll(fd, bytes.data(), bytes.size()));
    // The condition is never true, so this runs hand-overs and events for the whole pause, and its
    // false result is ignored.
    Pump([] { return false; }, pause);  // the drone's pace unless told
  };
  // The capture from a key frame on.
  size_t next = 0;
  const auto sendClean = [&](std::chrono::milliseconds duration) {
    while (frames[next % frames.size()].type == 3) ++next;
    // At 33 ms a frame, one second sends 31 frames (0 to 990 ms) and two seconds send 61.
    for (auto sent = 0ms; sent < duration; sent += 33ms, ++next) {
      const testing::ChainedFrame& f = frames[next % frames.size()];
      send(stream.substr(f.payloadOffset, f.payloadSize), f.type);
    }
  };
  sendClean(1s);
  const double before = graph.Stats().latencyMedianMs;
  // The 90 reordered frames go at 10 ms intervals, faster than the drone's pace.
  for (const testing::EncodedFrame& frame : reordered) send(frame.payload, frame.key ? 1 : 3, 10ms);

  sendClean(2s);
  const VideoStats after = graph.Stats();
  // The median latency must return to within 10 ms of its value before the reordered frames.
  EXPECT_LT(after.latencyMedianMs, before + 10) << "before: " << before << " ms";
  // The graph must have replaced its decoder at least once to shed the learned delay.
  EXPECT_GE(after.freshDecoders, 1u);
  EXPECT_TRUE(errors.empty());
  testing::CloseSocket(fd);
}
}  // namespace
}  // namespace ornix
