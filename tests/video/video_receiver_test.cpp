// The reception thread against a loopback drone that serves the captured stream, with a window
// thread pumped by the test: events and their order, delivery, reconnection, stopping.
#include "video/video_receiver.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback.h"
#include "support/manual_dispatcher.h"
#include "support/wait_until.h"
#include "video/frame_streams.h"

namespace ornix {
namespace {

using namespace std::chrono_literals;
using testing::ManualDispatcher;
using testing::ReadFixture;
using testing::TcpListener;
using testing::WaitUntil;

constexpr uint16_t kPort = 5555;

// Records what reception delivers; any call after `closed` is set is a fault.
class RecordingSink final : public FrameSink {
 public:
  void DeliverFrame(const uint8_t* bytes, size_t length) override { DeliverFrame(bytes, length, 0, true); }
  void DeliverFrame(const uint8_t* bytes, size_t length, int64_t arrivalNs, bool keyFrame) override {
    std::lock_guard lock(mutex_);
    if (closed) ++callsAfterClose_;
    bytes_.append(reinterpret_cast<const char*>(bytes), length);
    ++frames_;
    if (arrivalNs <= 0) ++unstamped_;
    keyFrames_ += keyFrame;
  }
  int KeyFrames() {
    std::lock_guard lock(mutex_);
    return keyFrames_;
  }
  size_t Frames() {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  std::string Bytes() {
    std::lock_guard lock(mutex_);
    return bytes_;
  }
  int Unstamped() {
    std::lock_guard lock(mutex_);
    return unstamped_;
  }
  int CallsAfterClose() {
    std::lock_guard lock(mutex_);
    return callsAfterClose_;
  }
  std::atomic<bool> closed{false};

 private:
  std::mutex mutex_;
  std::string bytes_;
  size_t frames_ = 0;
  int unstamped_ = 0;
  int keyFrames_ = 0;
  int callsAfterClose_ = 0;
};

// Writes `stream` to a connected socket in writes of odd sizes; false once the peer is gone.
bool ServeInOddWrites(int fd, const std::string& stream) {
  static constexpr size_t kSizes[] = {1, 7, 68, 1000, 4093, 30001, 65537, 3};
  size_t at = 0;
  for (size_t i = 0; at < stream.size(); ++i) {
    const size_t n = std::min(kSizes[i % std::size(kSizes)], stream.size() - at);
    if (!testing::WriteAll(fd, stream.data() + at, n)) return false;
    at += n;
  }
  return true;
}

class VideoReceiverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capture = ReadFixture("video-h264-517frames.pave");
    payloads = ReadFixture("video-h264-517frames.payloads.h264");
  }
  void TearDown() override {
    if (drone.joinable()) drone.join();
    // A stopped receiver's thread ends once the window thread lets its last hand-over go, and
    // none may outlive the dispatcher it talks to.
    EXPECT_TRUE(window.RunUntil([&] { return ThreadsEnded(); }, 10s));
  }

  std::unique_ptr<VideoReceiver> StartReceiver(const std::string& address) {
    // The handler lives as long as the receiver's shared state, which its thread holds to its end.
    auto life = std::make_shared<int>();
    threadLives.push_back(life);
    auto receiver = std::make_unique<VideoReceiver>(sink, window, [this, life](SocketEvent event) {
      events.push_back(event);
      // The window completes the pipeline here: no frame may have been delivered yet.
      if (event == SOCK_DATA) framesAtData = static_cast<int>(sink->Frames());
    });
    EXPECT_TRUE(receiver->SetAddress(address + ":" + std::to_string(kPort)));
    receiver->StartReceiving();
    return receiver;
  }

  // The first n events (a new attempt may already have begun after the ones a test waits for).
  std::vector<SocketEvent> First(size_t n) const {
    return std::vector<SocketEvent>(events.begin(), events.begin() + std::min(n, events.size()));
  }
  bool ThreadsEnded() const {
    return std::all_of(threadLives.begin(), threadLives.end(),
                       [](const auto& life) { return life.expired(); });
  }
  int Count(SocketEvent event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }

  std::string capture, payloads;
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  ManualDispatcher window;
  std::vector<SocketEvent> events;  // window thread (the test's own)
  int framesAtData = -1;
  std::vector<std::weak_ptr<int>> threadLives;
  std::thread drone;
};

TEST_F(VideoReceiverTest, DeliversEveryFrameOfTheCaptureAndReportsTheConnection) {
  TcpListener listener("127.0.4.1", kPort);
  drone = std::thread([&] {
    const int fd = listener.Accept(5000ms);
    ServeInOddWrites(fd, capture);
    testing::CloseSocket(fd);
  });
  auto receiver = StartReceiver("127.0.4.1");
  EXPECT_FALSE(receiver->SetAddress("127.0.4.9:6000")) << "the address is fixed once receiving";
  ASSERT_TRUE(window.RunUntil([&] { return Count(SOCK_DISCONNECTED) == 1; }, 20s));

  EXPECT_EQ(sink->Frames(), 517u);
  EXPECT_TRUE(sink->Bytes() == payloads) << "the payloads differ from the capture's";
  EXPECT_EQ(sink->Unstamped(), 0);
  EXPECT_EQ(sink->KeyFrames(), 35) << "one frame in 15 is a key frame";
  EXPECT_EQ(First(4),
            (std::vector<SocketEvent>{SOCK_CONNECTING, SOCK_CONNECTED, SOCK_DATA, SOCK_DISCONNECTED}));
  EXPECT_EQ(framesAtData, 0);
  const VideoFormat format = receiver->Format();
  EXPECT_EQ(std::string(format.FourCC, 4), "AVC1");
  EXPECT_EQ(format.VideoWidth, 640);
  EXPECT_EQ(format.VideoHeight, 360);
  const VideoReceptionCounts counts = receiver->Counts();
  EXPECT_EQ(counts.received, 517u);
  EXPECT_EQ(counts.delivered, 517u);
  EXPECT_EQ(counts.gapDropped, 0u);
  EXPECT_EQ(counts.garbageBytes, 0u);

  // Then it tries again, as the drone may come back.
  ASSERT_TRUE(window.RunUntil([&] { return Count(SOCK_CONNECTING) >= 2; }));
}

TEST_F(VideoReceiverTest, AfterAReconnectionTheFormatIsNotLearntAgainAndACutFrameIsDropped) {
  TcpListener listener("127.0.4.2", kPort);
  const size_t cut = 100000;  // inside a frame
  drone = std::thread([&] {
    int fd = listener.Accept(5000ms);
    ServeInOddWrites(fd, capture.substr(0, cut));
    testing::CloseSocket(fd);
    fd = listener.Accept(5000ms);
    ServeInOddWrites(fd, capture);
    testing::CloseSocket(fd);
  });
  auto receiver = StartReceiver("127.0.4.2");
  ASSERT_TRUE(window.RunUntil([&] { return Count(SOCK_DISCONNECTED) == 2; }, 20s));

  const auto whole = testing::WalkChain(capture.substr(0, cut));
  const size_t firstPart = whole.back().payloadOffset + whole.back().payloadSize;
  EXPECT_EQ(sink->Frames(), whole.size() + 517);
  EXPECT_TRUE(sink->Bytes() == payloads.substr(0, firstPart - 68 * whole.size()) + payloads);
  EXPECT_EQ(First(7), (std::vector<SocketEvent>{SOCK_CONNECTING, SOCK_CONNECTED, SOCK_DATA, SOCK_DISCONNECTED,
                                                SOCK_CONNECTING, SOCK_CONNECTED, SOCK_DISCONNECTED}));
  EXPECT_EQ(receiver->Counts().garbageBytes, cut - firstPart);
}

TEST_F(VideoReceiverTest, WithoutADroneItKeepsTryingToConnect) {
  auto receiver = StartReceiver("127.0.4.3");  // nothing listens there
  ASSERT_TRUE(window.RunUntil([&] { return Count(SOCK_CONNECTING) >= 3; }));
  EXPECT_EQ(Count(SOCK_CONNECTING), static_cast<int>(events.size()));
  EXPECT_EQ(sink->Frames(), 0u);
}

TEST_F(VideoReceiverTest, WithoutAWindowItReceivesAndDeliversSilently) {
  TcpListener listener("127.0.4.4", kPort);
  drone = std::thread([&] {
    const int fd = listener.Accept(5000ms);
    ServeInOddWrites(fd, capture);
    testing::CloseSocket(fd);
  });
  VideoReceiver receiver(sink);
  ASSERT_TRUE(receiver.SetAddress("127.0.4.4:5555"));
  receiver.StartReceiving();
  EXPECT_TRUE(WaitUntil([&] { return sink->Frames() >= 517; }, 20s));
  EXPECT_EQ(sink->Frames(), 517u);
  EXPECT_TRUE(sink->Bytes() == payloads);
  EXPECT_EQ(window.RunPending(), 0);
}

// The drone streams without end; the receiver is destroyed while frames flow. No delivery may
// follow its destruction, and its thread ends by itself, without the window thread's help.
TEST_F(VideoReceiverTest, DestroyingTheReceiverMidStreamStopsDeliveryAtOnce) {
  TcpListener listener("127.0.4.5", kPort);
  std::atomic<int> droneFd{-1};
  drone = std::thread([&] {
    droneFd = listener.Accept(5000ms);
    while (ServeInOddWrites(droneFd, capture)) {
    }
  });
  auto receiver = StartReceiver("127.0.4.5");
  ASSERT_TRUE(window.RunUntil([&] { return sink->Frames() >= 100; }, 20s));
  receiver.reset();
  sink->closed = true;
  EXPECT_TRUE(WaitUntil([&] { return ThreadsEnded(); })) << "the thread needs no window to end";
  EXPECT_EQ(sink->CallsAfterClose(), 0);
  window.RunPending();
  EXPECT_EQ(Count(SOCK_DISCONNECTED), 0);
  ::shutdown(droneFd, SHUT_RDWR);  // the drone may be blocked in a write nobody reads any more
  drone.join();
  testing::CloseSocket(droneFd);
}

// The thread waits in the SOCK_DATA hand-over that only the window thread can finish, and the
// window thread destroys the receiver: that must neither block nor let the first frame through.
TEST_F(VideoReceiverTest, DestroyingTheReceiverDuringTheFirstHandOverDropsItAndTheFrame) {
  TcpListener listener("127.0.4.6", kPort);
  std::atomic<bool> send{false};
  drone = std::thread([&] {
    const int fd = listener.Accept(5000ms);
    // Only once the window has stopped running hand-overs, so SOCK_DATA stays queued.
    WaitUntil([&] { return send.load(); }, 5s);
    ServeInOddWrites(fd, capture.substr(0, 50000));
    testing::CloseSocket(fd);
  });
  auto receiver = StartReceiver("127.0.4.6");
  ASSERT_TRUE(window.RunUntil([&] { return Count(SOCK_CONNECTED) == 1; }));
  send = true;
  // The format is learnt just before the SOCK_DATA hand-over is queued.
  ASSERT_TRUE(WaitUntil([&] { return receiver->Format().VideoWidth == 640; }));
  receiver.reset();
  sink->closed = true;
  // The queued SOCK_DATA is dropped (its receiver is gone), and once the thread has ended nothing
  // else can come.
  ASSERT_TRUE(window.RunUntil([&] { return ThreadsEnded(); }, 10s));
  EXPECT_EQ(Count(SOCK_DATA), 0);
  EXPECT_EQ(sink->Frames(), 0u);
}

TEST(VideoReceiverAddress, HostBeforeTheFirstColonPortAfterIt) {
  struct Case {
    const char* text;
    bool accepted;
    const char* host;
    uint16_t port;
  };
  for (const Case& c : std::vector<Case>{
           {"127.0.4.9:6000", true, "127.0.4.9", 6000},
           {":5555", true, "", 5555},
           {"127.0.4.9:0", true, "127.0.4.9", 0},
           {"127.0.4.9:65535", true, "127.0.4.9", 65535},
           {"127.0.4.9", false, "192.168.1.1", 5555},
           {"127.0.4.9:", false, "192.168.1.1", 5555},
           {"127.0.4.9:55x", false, "192.168.1.1", 5555},
           {"127.0.4.9: 5555", false, "192.168.1.1", 5555},
           {"127.0.4.9:-1", false, "192.168.1.1", 5555},
           {"127.0.4.9:65536", false, "192.168.1.1", 5555},
           {"127.0.4.9:99999999999999999999", false, "192.168.1.1", 5555},
           {"a:b:5555", false, "192.168.1.1", 5555},
       }) {
    SCOPED_TRACE(c.text);
    VideoReceiver receiver(std::make_shared<RecordingSink>());
    EXPECT_EQ(receiver.SetAddress(c.text), c.accepted);
    EXPECT_EQ(receiver.Host(), c.host);
    EXPECT_EQ(receiver.Port(), c.port);
  }
}

}  // namespace
}  // namespace ornix
