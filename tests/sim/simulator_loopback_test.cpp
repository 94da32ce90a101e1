// The simulator on its own loopback address, driven by a small ground station of the test's own.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "sim/captured_stream.h"
#include "sim/pave_header.h"
#include "sim/simulator.h"
#include "support/fixtures.h"
#include "support/loopback.h"

namespace ornix::sim {
namespace {

using namespace std::chrono_literals;
using testing::ReadVideo;
using testing::StreamFrame;

// Bits of the state word as this test reads them: flying, demo telemetry and bootstrap.
constexpr uint32_t kFlyingBit = 1u << 0, kDemoBit = 1u << 10, kBootstrapBit = 1u << 11;

sockaddr_in Address(const std::string& ip, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // The port must be in network byte order.
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
  return a;
}

// Little-endian, like the telemetry it reads.
uint32_t U32(const std::string& d, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(d[at + i]);
  return v;
}

bool WaitReadable(int fd, std::chrono::milliseconds timeout) {
  pollfd p{fd, POLLIN, 0};
  // True only when the socket has data within the timeout. A timeout of 0 checks once without
  // waiting.
  return ::poll(&p, 1, static_cast<int>(timeout.count())) == 1;
}

// The ground station's three sockets, on an address of its own.
class GroundStation {
 public:
  // Port 0 lets the system pick free ports. A separate loopback address lets the trace show where
  // the wake-up came from.
  GroundStation(std::string droneAddress, const std::string& ownAddress) : drone_(std::move(droneAddress)) {
    navdata_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    command_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in own = Address(ownAddress, 0);
    EXPECT_EQ(::bind(navdata_, reinterpret_cast<const sockaddr*>(&own), sizeof own), 0);
    EXPECT_EQ(::bind(command_, reinterpret_cast<const sockaddr*>(&own), sizeof own), 0);
  }
  ~GroundStation() {
    ::close(navdata_);
    ::close(command_);
    if (config_ >= 0) ::close(config_);
  }

  // The wake-up goes out from the telemetry socket, so replies come back to that same socket.
  void WakeUp() { SendTo(navdata_, 5554, std::string(1, '\x01')); }
  void Send(const std::string& lines) { SendTo(command_, 5556, lines); }

  // Returns nothing on timeout or on a receive error. A datagram larger than 4096 bytes comes back
  // cut short.
  std::optional<std::string> Telemetry(std::chrono::milliseconds timeout = 2000ms) {
    if (!WaitReadable(navdata_, timeout)) return std::nullopt;
    char buffer[4096];
    const ssize_t n = ::recv(navdata_, buffer, sizeof buffer, 0);
    if (n < 0) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(n));
  }

  // Reads telemetry until a datagram satisfies `wanted` or ten seconds pass.
  std::optional<std::string> TelemetryWhere(const std::function<bool(const std::string&)>& wanted) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
      // Each round sends an AT*COMWDG line before waiting for the next datagram.
      Send("AT*COMWDG=1\r");
      const auto d = Telemetry();
      if (d && wanted(*d)) return d;
    }
    return std::nullopt;
  }

  bool ConnectConfig() {
    config_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = Address(drone_, 5559);
    return ::connect(config_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  }

  // Reads configuration text until `minimum` characters came and the stream pauses.
  std::string ReadConfig(size_t minimum) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
      // Until `minimum` characters have arrived, waits up to a second per read. After that, a 300
      // ms pause ends the read. A closed connection or a receive error ends it at any time.
      if (!WaitReadable(config_, text.size() >= minimum ? 300ms : 1000ms)) {
        if (text.size() >= minimum) break;
        continue;
      }
      char buffer[8192];
      const ssize_t n = ::recv(config_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    return text;
  }

  // 0 for an orderly close, the error of a reset, or -1 while still open after the timeout.
  int ConfigEnd(std::chrono::milliseconds timeout) {
    if (!WaitReadable(config_, timeout)) return -1;
    char buffer[256];
    const ssize_t n = ::recv(config_, buffer, sizeof buffer, 0);
    // Data that arrives instead of an end also gives -1.
    return n == 0 ? 0 : n < 0 ? errno : -1;
  }

 private:
  void SendTo(int fd, uint16_t port, const std::string& bytes) {
    const sockaddr_in a = Address(drone_, port);
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  }

  std::string drone_;
  int navdata_ = -1, command_ = -1, config_ = -1;
};

// The same three identifiers that SessionStartUp sets: session, then profile, then application.
const std::string kIds = ",\"b2989bb7\",\"c2119cb0\",\"d7193eb9\"\r";

// Sequence numbers rise from 1 to 12. Once the identifiers are set, each configuration line is
// preceded by AT*CONFIG_IDS carrying those identifiers.
void SessionStartUp(GroundStation& station) {
  station.Send("AT*CONFIG=1,\"custom:session_id\",\"b2989bb7\"\r");
  station.Send("AT*CTRL=2,5,0\r");
  station.Send("AT*CONFIG=3,\"custom:application_id\",\"d7193eb9\"\r");
  station.Send("AT*CTRL=4,5,0\r");
  station.Send("AT*CONFIG=5,\"custom:profile_id\",\"c2119cb0\"\r");
  station.Send("AT*CTRL=6,5,0\r");
  station.Send("AT*CONFIG_IDS=7" + kIds + "AT*CONFIG=8,\"general:navdata_demo\",\"TRUE\"\r");
  station.Send("AT*CONFIG_IDS=9" + kIds + "AT*CONFIG=10,\"general:navdata_options\",\"4194305\"\r");
  station.Send("AT*CONFIG_IDS=11" + kIds + "AT*CTRL=12,5,0\r");
}

bool IsDemo(const std::string& d) {
  // The word at 16 is the first option's tag (low half) and size (high half). So the first option
  // must have tag 0 and size 148, and 16 + 148 = 164 bytes are needed for it.
  return d.size() >= 164 && (U32(d, 4) & kDemoBit) && U32(d, 16) == (148u << 16);
}

TEST(SimulatorLoopback, SessionFromWakeUpToFlight) {
  const std::string trace = ::testing::TempDir() + "sim-loopback-trace.jsonl";
  SimOptions options;
  options.address = "127.0.5.10";
  options.traceFile = trace;
  Simulator simulator(options);
  std::string error;
  ASSERT_TRUE(simulator.Start(&error)) << error;
  GroundStation station("127.0.5.10", "127.0.5.11");

  EXPECT_FALSE(station.Telemetry(200ms)) << "telemetry before any wake-up";
  station.WakeUp();
  const auto bootstrap = station.Telemetry();
  ASSERT_TRUE(bootstrap);
  // A bootstrap datagram is the 16-byte head plus the 8-byte checksum option.
  EXPECT_EQ(bootstrap->size(), 24u);
  EXPECT_EQ(U32(*bootstrap, 0), 0x55667788u);
  EXPECT_TRUE(U32(*bootstrap, 4) & kBootstrapBit);

  ASSERT_TRUE(station.ConnectConfig());
  SessionStartUp(station);
  const auto demo = station.TelemetryWhere(IsDemo);
  ASSERT_TRUE(demo) << "no demo telemetry after the session start-up";
  EXPECT_FALSE(U32(*demo, 4) & kFlyingBit);

  station.Send("AT*CONFIG_IDS=13" + kIds + "AT*CTRL=14,4,0\r");
  // The control line with sequence 14 asks for the configuration dump on the TCP connection.
  // Reading over 3000 characters shows it arrived complete enough to search.
  const std::string dump = station.ReadConfig(3001);
  EXPECT_GT(dump.size(), 3000u);
  EXPECT_NE(dump.find("control:altitude_max = 3000\n"), std::string::npos);
  EXPECT_NE(dump.find("general:navdata_demo = TRUE\n"), std::string::npos);

  station.Send("AT*REF=15,290718208\r");
  ASSERT_TRUE(
      station.TelemetryWhere([](const std::string& d) { return IsDemo(d) && (U32(d, 4) & kFlyingBit); }));

  // Sequence 3 is below the last accepted number, 15, so the landing must be ignored.
  station.Send("AT*REF=3,290717696\r");  // a stale landing
  station.Send("AT*CONFIG_IDS=16" + kIds +
               "AT*CTRL=17,4,0\r");  // a mark: its dump shows the stale line passed
  // Commands arrive in order on one socket. Once the dump for sequence 17 is seen, the stale line
  // has been handled, so the flying bit that follows reflects its effect.
  EXPECT_GT(station.ReadConfig(3001).size(), 3000u);
  const auto still = station.Telemetry();
  ASSERT_TRUE(still);
  EXPECT_TRUE(U32(*still, 4) & kFlyingBit);

  // Sequence 1 resets the count, so this lower number is accepted.
  station.Send("AT*REF=1,290717696\r");  // 1 restarts the numbering: this landing counts
  EXPECT_TRUE(station.TelemetryWhere([](const std::string& d) { return !(U32(d, 4) & kFlyingBit); }));

  simulator.Stop();
  const std::string text = testing::ReadFile(trace);
  EXPECT_NE(text.find("\"event\":\"wake-up\",\"from\":\"127.0.5.11:"), std::string::npos) << text;
  // The trace records each AT line with its sequence number and whether it was accepted.
  EXPECT_NE(text.find("\"line\":\"AT*REF=3,290717696\",\"seq\":3,\"accepted\":false"), std::string::npos);
  EXPECT_NE(text.find("\"port\":5559,\"event\":\"dump\",\"bytes\":"), std::string::npos);
  std::remove(trace.c_str());
}

TEST(SimulatorLoopback, TakenPortsAreReportedAndFreedByStop) {
  SimOptions options;
  options.address = "127.0.5.20";
  Simulator first(options);
  std::string error;
  ASSERT_TRUE(first.Start(&error)) << error;
  GroundStation station("127.0.5.20", "127.0.5.21");
  ASSERT_TRUE(station.ConnectConfig());  // a connection open while stopping
  station.Send("AT*CTRL=1,4,0\r");
  // Getting a dump shows the simulator accepted this connection, so Stop must close an open
  // connection.
  EXPECT_GT(station.ReadConfig(3001).size(), 3000u);  // taken in, not just waiting in the backlog

  Simulator second(options);
  EXPECT_FALSE(second.Start(&error));
  // The error names the address and port that was taken.
  EXPECT_NE(error.find("127.0.5.20:5556"), std::string::npos) << error;
  EXPECT_NE(error.find("in use"), std::string::npos) << error;

  first.Stop();
  EXPECT_FALSE(first.running());
  // 0 means an orderly close, not a reset or a connection left open.
  EXPECT_EQ(station.ConfigEnd(2000ms), 0);  // closed, not left hanging
  EXPECT_TRUE(second.Start(&error)) << error;
}

TEST(SimulatorLoopback, RestartForgetsEverything) {
  SimOptions options;
  options.address = "127.0.5.30";
  // The simulator restarts 1.5 s after start.
  options.faults = {"restart-at=1.5"};
  Simulator simulator(options);
  std::string error;
  ASSERT_TRUE(simulator.Start(&error)) << error;
  GroundStation station("127.0.5.30", "127.0.5.31");
  station.WakeUp();
  ASSERT_TRUE(station.ConnectConfig());
  SessionStartUp(station);
  ASSERT_TRUE(station.TelemetryWhere(IsDemo));

  // The restart ends the configuration connection with an orderly close, not a reset.
  EXPECT_EQ(station.ConfigEnd(10s), 0);  // the reboot closed the connection
  // A 0 ms wait drains datagrams already queued, without blocking.
  while (station.Telemetry(0ms)) {
  }  // what was sent before the reboot
  // Back up: the drone knows no ground station, so it stays quiet until woken.
  std::optional<std::string> d;
  // Up to 50 tries at 200 ms each, about ten seconds, for the restarted drone to answer.
  for (int attempt = 0; attempt < 50 && !d; ++attempt) {
    station.WakeUp();
    d = station.Telemetry(200ms);
  }
  ASSERT_TRUE(d);
  EXPECT_EQ(d->size(), 24u);                                         // bootstrap again
  // A sequence number of 3 or less shows the count started over rather than going on from before
  // the restart.
  EXPECT_LE(U32(*d, 8), 3u);                                         // sequence started over
  station.Send("AT*CONFIG=40,\"general:navdata_demo\",\"TRUE\"\r");  // no session any more: applies
  EXPECT_TRUE(station.TelemetryWhere(IsDemo));
}

TEST(SimulatorLoopback, TcpResetAbortsConnections) {
  SimOptions options;
  options.address = "127.0.5.40";
  options.faults = {"tcp-reset-at=0.3"};
  Simulator simulator(options);
  std::string error;
  ASSERT_TRUE(simulator.Start(&error)) << error;
  GroundStation station("127.0.5.40", "127.0.5.41");
  ASSERT_TRUE(station.ConnectConfig());
  // The reset fault makes the open connection end with ECONNRESET instead of an orderly close.
  EXPECT_EQ(station.ConfigEnd(10s), ECONNRESET);
}

void ExpectConsecutive(const std::vector<StreamFrame>& frames) {
  for (size_t i = 1; i < frames.size(); ++i)
    EXPECT_EQ(ReadLe32(frames[i].header, 20), ReadLe32(frames[i - 1].header, 20) + 1) << i;
}

TEST(SimulatorVideo, TestPictureStreamsLikeADrone) {
  SimOptions options;
  options.address = "127.0.5.60";
  options.faults = {"split-frames", "merge-frames"};  // cut writes must not change the stream
  Simulator simulator(options);
  std::string error;
  ASSERT_TRUE(simulator.Start(&error)) << error;
  // Reads 31 video frames from the simulator at that address.
  const auto frames = ReadVideo("127.0.5.60", 31);
  ASSERT_EQ(frames.size(), 31u);
  ExpectConsecutive(frames);
  for (size_t i = 0; i < frames.size(); ++i) {
    const std::string& h = frames[i].header;
    EXPECT_EQ(h.size(), kPaveHeaderSize);
    EXPECT_EQ(h[5], kPaveCodecH264);
    EXPECT_EQ(ReadLe16(h, 16), 640);
    EXPECT_EQ(ReadLe16(h, 18), 360);
    // Frames 0, 15 and 30 are key frames, and all others are predicted frames.
    EXPECT_EQ(h[30], i % 15 == 0 ? kPaveFrameI : kPaveFrameP)
        << i;  // a key frame every 15, the first one first
    EXPECT_EQ(frames[i].payload.compare(0, 4, std::string("\0\0\0\1", 4)), 0) << i;  // H.264 byte stream
  }
  // Offset 24 is the timestamp, which must be higher for frame 30 than for frame 0.
  EXPECT_GT(ReadLe32(frames[30].header, 24), ReadLe32(frames[0].header, 24));  // time runs

  GroundStation station("127.0.5.60", "127.0.5.61");
  // The codec change is sent while the stream is being read, so the same read shows the switch.
  // The value 128 is used as given.
  const auto switched = ReadVideo("127.0.5.60", 40, [&] {
    station.Send("AT*CONFIG=1,\"video:video_codec\",\"128\"\r");  // no session installed: applies
  });
  const auto first = std::find_if(switched.begin(), switched.end(),
                                  [](const StreamFrame& f) { return f.header[5] == kPaveCodecMpeg4; });
  ASSERT_NE(first, switched.end()) << "the codec never changed";
  EXPECT_EQ(first->header[30], kPaveFrameI);  // a new encoder starts on a key frame
  EXPECT_EQ(first->payload.compare(0, 4, std::string("\0\0\1\xb0", 4)), 0);  // MPEG-4 sequence start
  ExpectConsecutive(switched);
}

TEST(SimulatorVideo, ReplaysACaptureInALoopWithRunningNumbers) {
  SimOptions options;
  options.address = "127.0.5.62";
  options.videoFile = std::string(ORNIX_FIXTURES_DIR) + "/video-h264-5frames-header68.pave";
  Simulator simulator(options);
  std::string error;
  ASSERT_TRUE(simulator.Start(&error)) << error;
  CapturedStream capture;
  ASSERT_TRUE(capture.Load(options.videoFile, &error));
  // Twelve frames from a five-frame capture, so the capture must start over twice.
  const auto frames = ReadVideo("127.0.5.62", 12);
  ASSERT_EQ(frames.size(), 12u);
  ExpectConsecutive(frames);
  for (size_t i = 0; i < frames.size(); ++i) {
    // Frame i must match capture frame i % 5 in payload, in the first 20 header bytes and in frame
    // type. The frame number at 20 keeps counting instead of restarting with the loop.
    const CapturedFrame& original = capture.frames()[i % 5];
    EXPECT_EQ(frames[i].payload, original.payload) << i;
    EXPECT_EQ(frames[i].header.substr(0, 20), original.header.substr(0, 20)) << i;
    EXPECT_EQ(frames[i].header[30], original.header[30]) << i;
  }
}

}  // namespace
}  // namespace ornix::sim
