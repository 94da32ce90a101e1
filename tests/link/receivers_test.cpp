// The telemetry and configuration receivers against loopback peers, with a window thread pumped by
// the test: events, buffers, reconnection, and cancellation that never lets an event through.
#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "link/drone_endpoints.h"
#include "link/tcp_socket.h"
#include "link/udp_rec_socket.h"
#include "support/loopback.h"
#include "support/manual_dispatcher.h"
#include "support/process_resources.h"
#include "support/wait_until.h"

namespace ornix {
namespace {

using namespace std::chrono_literals;
using testing::ManualDispatcher;
using testing::ResidentKilobytes;
using testing::TcpListener;
using testing::UdpListener;
using testing::WaitUntil;

// Threads of the process; with `namedOnly`, only the receivers' own (other threads, such as a
// sanitizer's, may come and go on their own).
int ThreadCount(bool namedOnly = false) {
  int count = 0;
  DIR* tasks = ::opendir("/proc/self/task");
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    count += !namedOnly || name == TMyUDPSocket::kThreadName || name == TMyTCPSocket::kThreadName;
  }
  ::closedir(tasks);
  return count;
}

int ReceiverThreads() { return ThreadCount(true); }

// Counts the hand-overs a receiver starts and the ones the window thread runs, so a test knows
// when a hand-over is waiting.
class CountingDispatcher final : public WindowDispatcher {
 public:
  explicit CountingDispatcher(WindowDispatcher& inner) : inner_(inner) {}
  void SendAndWait(std::function<void()> handler) override {
    ++started;
    inner_.SendAndWait([this, handler = std::move(handler)] {
      ++ran;
      handler();
    });
  }
  std::atomic<int> started{0};
  std::atomic<int> ran{0};

 private:
  WindowDispatcher& inner_;
};

// What the window thread saw: every event and, for data, the receiver's buffer at that moment.
struct Seen {
  std::vector<SocketEvent> events;
  std::vector<std::string> data;
  int Count(SocketEvent event) const {
    int n = 0;
    for (SocketEvent e : events) n += e == event;
    return n;
  }
};

class Receivers : public ::testing::Test {
 protected:
  void TearDown() override {
    udp.reset();
    tcp.reset();
    // Every receiver thread ends once the window thread lets its last hand-over go, and none may
    // outlive the dispatcher it talks to.
    EXPECT_TRUE(window.RunUntil([&] { return ReceiverThreads() == 0; }, 10s)) << ReceiverThreads() << " left";
  }

  void StartUdp(const std::string& host) {
    udp = std::make_unique<TMyUDPSocket>(host, DroneEndpoints::kNavdataPort, counted, [this](SocketEvent e) {
      seen.events.push_back(e);
      if (e == SOCK_DATA) seen.data.emplace_back(udp->Stream().begin(), udp->Stream().end());
    });
  }
  void StartTcp(const std::string& host) {
    tcp = std::make_unique<TMyTCPSocket>(host, DroneEndpoints::kConfigPort, counted, [this](SocketEvent e) {
      seen.events.push_back(e);
      if (e == SOCK_DATA) seen.data.push_back(tcp->Text());
    });
  }
  bool PumpUntil(const std::function<bool()>& done) { return window.RunUntil(done, 10s); }

  ManualDispatcher window;
  CountingDispatcher counted{window};
  Seen seen;
  std::unique_ptr<TMyUDPSocket> udp;
  std::unique_ptr<TMyTCPSocket> tcp;
};

TEST_F(Receivers, TelemetryWakesTheDroneAndHoldsExactlyTheLastDatagram) {
  UdpListener drone("127.0.2.1", DroneEndpoints::kNavdataPort);
  StartUdp("127.0.2.1");
  ASSERT_TRUE(PumpUntil([&] { return seen.Count(SOCK_CONNECTED) == 1; }));
  EXPECT_EQ(drone.Receive(), std::string(1, '\x01'));

  drone.ReplyToLastSender(std::string(600, 'a'));
  ASSERT_TRUE(PumpUntil([&] { return seen.data.size() == 1; }));
  // Longer than the receive buffer: skipped whole rather than handed over cut short.
  drone.ReplyToLastSender(std::string(TMyUDPSocket::kBufferSize + 1, 'x'));
  // Empty: a datagram like any other on UDP, not a disconnection; nothing to hand over.
  drone.ReplyToLastSender("");
  drone.ReplyToLastSender(std::string(500, 'b'));
  ASSERT_TRUE(PumpUntil([&] { return seen.data.size() == 2; }));

  EXPECT_EQ(seen.events, (std::vector<SocketEvent>{SOCK_CONNECTING, SOCK_CONNECTED, SOCK_DATA, SOCK_DATA}));
  EXPECT_EQ(seen.data[0], std::string(600, 'a'));
  EXPECT_EQ(seen.data[1], std::string(500, 'b'));
  // One wake-up per connection: a silent drone leaves the receiver waiting, not reconnecting.
  EXPECT_EQ(drone.Receive(200ms), std::nullopt);
}

// Nobody at the port: the wake-up is refused. The receiver waits in its receive as it does for a
// silent drone, rather than starting over ten times a second; the supervisor's next receiver
// wakes the drone again.
TEST_F(Receivers, TelemetryWaitsAfterARefusedWakeUp) {
  StartUdp("127.0.2.2");
  ASSERT_TRUE(PumpUntil([&] { return seen.Count(SOCK_CONNECTED) == 1; }));
  EXPECT_FALSE(window.RunUntil([&] { return seen.events.size() > 2; }, 500ms)) << "no reconnecting";
  EXPECT_EQ(seen.events, (std::vector<SocketEvent>{SOCK_CONNECTING, SOCK_CONNECTED}));
}

TEST_F(Receivers, ConfigurationRetriesAFailedConnectWithConnectingOnly) {
  StartTcp("127.0.2.3");
  ASSERT_TRUE(PumpUntil([&] { return seen.Count(SOCK_CONNECTING) == 3; }));
  EXPECT_EQ(seen.events, (std::vector<SocketEvent>{SOCK_CONNECTING, SOCK_CONNECTING, SOCK_CONNECTING}));
  EXPECT_FALSE(tcp->Connected());
}

TEST_F(Receivers, ConfigurationHandsOverEachChunkAloneAndReconnectsAfterThePeerCloses) {
  TcpListener drone("127.0.2.4", DroneEndpoints::kConfigPort);
  StartTcp("127.0.2.4");
  ASSERT_TRUE(PumpUntil([&] { return tcp->Connected(); }));
  const int peer = drone.Accept(10s);
  ASSERT_GE(peer, 0);

  // A 12000-byte dump in pieces of 5000, 5000 and 2000 bytes, each sent once the previous one has
  // been handed over: every Text holds bytes of one piece only.
  const std::string pieces[] = {std::string(5000, 'a'), std::string(5000, 'b'), std::string(2000, 'c')};
  std::string received;
  for (const std::string& piece : pieces) {
    ASSERT_TRUE(testing::WriteAll(peer, piece.data(), piece.size()));
    const size_t target = received.size() + piece.size();
    ASSERT_TRUE(PumpUntil([&] {
      received.clear();
      for (const std::string& text : seen.data) received += text;
      return received.size() >= target;
    }));
  }
  EXPECT_EQ(received, pieces[0] + pieces[1] + pieces[2]);
  for (const std::string& text : seen.data) {
    EXPECT_LE(text.size(), TMyTCPSocket::kBufferSize);
    EXPECT_EQ(text.find_first_not_of(text.front()), std::string::npos) << "a Text spans two pieces";
  }

  testing::CloseSocket(peer);
  ASSERT_TRUE(PumpUntil([&] { return seen.Count(SOCK_CONNECTED) == 2; }));
  testing::CloseSocket(drone.Accept(10s));

  std::vector<SocketEvent> expected{SOCK_CONNECTING, SOCK_CONNECTED};
  expected.insert(expected.end(), seen.data.size(), SOCK_DATA);
  expected.insert(expected.end(), {SOCK_DISCONNECTED, SOCK_CONNECTING, SOCK_CONNECTED});
  EXPECT_EQ(std::vector<SocketEvent>(seen.events.begin(), seen.events.begin() + expected.size()), expected);
}

// A datagram or chunk is waiting in a hand-over when its receiver is destroyed: the window thread
// still runs the hand-over (so the thread is released) but the handler never hears of it.
TEST_F(Receivers, DestructionDropsAHandOverThatIsAlreadyWaiting) {
  UdpListener telemetryDrone("127.0.2.5", DroneEndpoints::kNavdataPort);
  TcpListener configDrone("127.0.2.6", DroneEndpoints::kConfigPort);
  StartUdp("127.0.2.5");
  StartTcp("127.0.2.6");
  ASSERT_TRUE(PumpUntil([&] { return seen.Count(SOCK_CONNECTED) == 2 && tcp->Connected(); }));
  const int peer = configDrone.Accept(10s);
  ASSERT_GE(peer, 0);
  ASSERT_TRUE(telemetryDrone.Receive().has_value());

  const int before = counted.started;
  telemetryDrone.ReplyToLastSender("telemetry");
  ASSERT_TRUE(testing::WriteAll(peer, "config", 6));
  ASSERT_TRUE(WaitUntil([&] { return counted.started >= before + 2; }));
  ASSERT_EQ(counted.started, before + 2);

  const size_t eventsBefore = seen.events.size();
  udp.reset();
  tcp.reset();
  ASSERT_TRUE(PumpUntil([&] { return ReceiverThreads() == 0; }));
  EXPECT_EQ(counted.ran, counted.started);
  EXPECT_EQ(seen.events.size(), eventsBefore);
  EXPECT_TRUE(seen.data.empty());
  testing::CloseSocket(peer);
}

// The link supervisor replaces both receivers every 500 ms for as long as no drone answers: threads
// must end and no handler may run for a receiver that is gone, whatever it was doing when replaced.
TEST_F(Receivers, ReplacingReceiversManyTimesLeavesNoThreadAndNoLateEvent) {
  UdpListener silentDrone("127.0.2.7", DroneEndpoints::kNavdataPort);
  TcpListener acceptingDrone("127.0.2.8", DroneEndpoints::kConfigPort);
  const long residentBefore = ResidentKilobytes();
  std::deque<bool> alive;  // one per receiver pair; handlers hold its address
  std::atomic<int> lateEvents{0};
  std::atomic<int> events{0};
  const int threadsBefore = ThreadCount();
  int peakReceivers = 0;
  const auto handlerFor = [&](bool& isAlive) {
    return [&](SocketEvent) { isAlive ? ++events : ++lateEvents; };
  };

  constexpr int kCycles = 300;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    // Alternate a silent drone (blocked receive, accepted connection) and no drone at all
    // (refused wake-up, refused connect).
    const bool silent = cycle % 2 == 0;
    bool& isAlive = alive.emplace_back(true);
    const int eventsBefore = events;
    auto telemetry = std::make_unique<TMyUDPSocket>(
        silent ? "127.0.2.7" : "127.0.2.9", DroneEndpoints::kNavdataPort, window, handlerFor(isAlive));
    auto config = std::make_unique<TMyTCPSocket>(silent ? "127.0.2.8" : "127.0.2.10",
                                                 DroneEndpoints::kConfigPort, window, handlerFor(isAlive));
    // Replace them at different moments: while connected, after a few hand-overs, or at once.
    if (cycle % 5 == 0) {
      ASSERT_TRUE(PumpUntil([&] { return silent ? config->Connected() : events > eventsBefore; }));
    } else if (cycle % 5 == 1) {
      window.RunPending();
    }
    telemetry.reset();
    config.reset();
    isAlive = false;
    window.RunPending();
    peakReceivers = std::max(peakReceivers, ReceiverThreads());
    if (silent) testing::CloseSocket(acceptingDrone.Accept(0ms));
  }
  ASSERT_TRUE(PumpUntil([&] { return ReceiverThreads() == 0; }));
  window.RunPending();
  EXPECT_EQ(lateEvents, 0);
  EXPECT_GT(events, 0);
  std::printf(
      "[ figures  ] %d receiver pairs replaced: receiver threads at most %d alive, 0 at end; "
      "process threads %d -> %d; resident %ld kB -> %ld kB\n",
      kCycles, peakReceivers, threadsBefore, ThreadCount(), residentBefore, ResidentKilobytes());
}

}  // namespace
}  // namespace ornix
