#include "link/link_supervisor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "link/tcp_socket.h"
#include "link/udp_rec_socket.h"
#include "support/fake_clock.h"
#include "support/loopback.h"
#include "support/manual_dispatcher.h"

namespace ornix {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::ManualDispatcher;
using testing::TcpListener;
using testing::UdpListener;

// The main window as the supervisor sees it, with real receivers on a loopback address.
class RecordingWindow : public LinkWindow {
 public:
  RecordingWindow(std::string host, ManualDispatcher& dispatcher)
      : host_(std::move(host)), dispatcher_(dispatcher) {}
  void SetCmdTimerInterval(uint32_t ms) override { interval = ms; }
  void ShowWifiQuality(uint32_t quality) override { wifi = std::to_string(quality); }
  void BlankWifiQuality() override { wifi = " "; }
  std::unique_ptr<TMyUDPSocket> CreateNavSocket() override {
    ++navSockets;
    return std::make_unique<TMyUDPSocket>(host_, DroneEndpoints::kNavdataPort, dispatcher_,
                                          [](SocketEvent) {});
  }
  std::unique_ptr<TMyTCPSocket> CreateConfigSocket() override {
    ++configSockets;
    return std::make_unique<TMyTCPSocket>(host_, DroneEndpoints::kConfigPort, dispatcher_,
                                          [](SocketEvent) {});
  }
  void ClearConfigText() override { ++configTextClears; }

  uint32_t interval = kTickRunning;
  std::string wifi = "unset";
  int navSockets = 0;
  int configSockets = 0;
  int configTextClears = 0;

 private:
  std::string host_;
  ManualDispatcher& dispatcher_;
};

class LinkSupervisorTest : public ::testing::Test {
 protected:
  explicit LinkSupervisorTest(const char* host = "127.0.2.120") : host(host), window(host, dispatcher) {
    endpoints.Host = host;
    log.Restart(logPath, kLogAllChannels);
  }
  ~LinkSupervisorTest() override {
    supervisor.CloseSockets();
    dispatcher.DropAll();
    std::filesystem::remove(logPath);
  }
  std::string LogText() {
    std::ifstream in(logPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Datagrams(UdpListener& drone) {
    std::vector<std::string> all;
    while (auto datagram = drone.Receive(50ms)) all.push_back(*datagram);
    return all;
  }

  std::string host;
  FakeClock clock{100000};
  std::string logPath = (std::filesystem::temp_directory_path() /
                         ("ornix-sup-" + std::to_string(::getpid()) + "-" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log"))
                            .string();
  DebugLog log{clock, NumberFormat{}};
  DroneEndpoints endpoints;
  LinkState state{log};
  ManualDispatcher dispatcher;
  RecordingWindow window;
  uint32_t wifiQuality = 70;
  LinkSupervisor supervisor{state, endpoints, window, log, clock, clock, [this] { return wifiQuality; }};
};

TEST_F(LinkSupervisorTest, WithoutADroneBothUdpSocketsAreRecreatedOnEveryTick) {
  supervisor.PeriodicCmdTimerTimer();
  EXPECT_EQ(window.navSockets, 1);
  EXPECT_TRUE(state.Channel.CmdSocket);
  EXPECT_EQ(window.interval, kTickWaitingForTelemetry);
  EXPECT_EQ(window.wifi, " ") << "the bar is blanked after its refresh in the same tick";
  EXPECT_TRUE(state.SockInitPending);
  EXPECT_EQ(state.LastVideoCodec, -1);

  state.Channel.SendCmd("AT*FTRIM=#");
  EXPECT_EQ(state.Channel.CmdSeq, 2u);
  clock.Advance(500);
  supervisor.PeriodicCmdTimerTimer();
  EXPECT_EQ(window.navSockets, 2);
  EXPECT_EQ(state.Channel.CmdSeq, 1u);

  const std::string text = LogText();
  EXPECT_NE(text.find("T5554i : socket created and thread started\r\n"), std::string::npos);
  EXPECT_NE(text.find("T5556o : attempt to create socket\r\n"), std::string::npos);
  EXPECT_NE(text.find("U5556o : AT*COMWDG=1\r\r\n"), std::string::npos)
      << "the second tick feeds the watchdog";
}

TEST_F(LinkSupervisorTest, SilenceAndWifiThresholdsAreStrictlyMoreThan) {
  state.LastNavdataTick = clock.TickCount() - 2000;
  state.LastWifiRefreshTick = clock.TickCount() - 500;
  supervisor.PeriodicCmdTimerTimer();
  EXPECT_EQ(window.navSockets, 0) << "exactly 2000 ms of silence is not silence yet";
  EXPECT_EQ(window.wifi, "unset") << "exactly 500 ms does not refresh";

  clock.Advance(1);
  supervisor.PeriodicCmdTimerTimer();
  EXPECT_EQ(window.navSockets, 1);
  EXPECT_EQ(state.LastWifiRefreshTick, clock.TickCount());
}

TEST_F(LinkSupervisorTest, TickArithmeticSurvivesTheCounterWrap) {
  clock.Set(100);
  state.LastNavdataTick = 0xFFFFFF00u;  // 356 ms ago, across the wrap
  state.LastWifiRefreshTick = clock.TickCount();
  supervisor.PeriodicCmdTimerTimer();
  EXPECT_EQ(window.navSockets, 0);
}

class SessionTest : public LinkSupervisorTest {
 protected:
  SessionTest() : LinkSupervisorTest("127.0.2.121") {}
};

TEST_F(SessionTest, FirstTelemetryRunsTheSessionStartupThenRequestsTheConfiguration) {
  UdpListener drone(host, DroneEndpoints::kCommandPort);
  TcpListener configPort(host, DroneEndpoints::kConfigPort);
  supervisor.PeriodicCmdTimerTimer();  // Start -> waiting for telemetry
  Datagrams(drone);

  supervisor.NavdataArrived();
  EXPECT_EQ(window.configSockets, 1);
  EXPECT_TRUE(state.SessionStartPending);
  EXPECT_EQ(state.LastNavdataTick, clock.TickCount());
  supervisor.NavdataArrived();
  EXPECT_EQ(window.configSockets, 1) << "only the first datagram starts the link";

  clock.sleeps.clear();
  supervisor.PeriodicCmdTimerTimer();
  EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{20, 100, 100, 100, 20}));
  const std::string ids = ",\"b2989bb7\",\"c2119cb0\",\"d7193eb9\"\r";
  const std::vector<std::string> expected = {
      "AT*COMWDG=1\r",
      "AT*CONFIG=1,\"custom:session_id\",\"b2989bb7\"\r",
      "AT*CTRL=2,5,0\r",
      "AT*CONFIG=3,\"custom:application_id\",\"d7193eb9\"\r",
      "AT*CTRL=4,5,0\r",
      "AT*CONFIG=5,\"custom:profile_id\",\"c2119cb0\"\r",
      "AT*CTRL=6,5,0\r",
      "AT*CONFIG_IDS=7" + ids + "AT*CONFIG=8,\"general:navdata_demo\",\"TRUE\"\r",
      "AT*CONFIG_IDS=9" + ids + "AT*CONFIG=10,\"general:navdata_options\",\"4194305\"\r",
      "AT*CONFIG_IDS=11" + ids + "AT*CTRL=12,5,0\r",
  };
  EXPECT_EQ(Datagrams(drone), expected);
  EXPECT_EQ(state.Channel.CmdSeq, 13u);
  EXPECT_TRUE(state.ConfigRequestPending);
  EXPECT_EQ(window.configTextClears, 0) << "the first request waits for the next tick";

  // The configuration socket connects on its own thread; then each tick sends one request pair.
  ASSERT_TRUE(dispatcher.RunUntil([&] { return state.ConfigSocket->Connected(); }));
  const int accepted = configPort.Accept(3s);
  ASSERT_GE(accepted, 0);
  for (int request = 1; request <= 10; ++request) {
    clock.Advance(50);
    supervisor.PeriodicCmdTimerTimer();
    EXPECT_EQ(state.ConfigRequestCount, request);
  }
  EXPECT_EQ(clock.sleeps.back(), 10u);
  const auto pairs = Datagrams(drone);
  ASSERT_EQ(pairs.size(), 30u);  // per tick: the watchdog and a request pair
  EXPECT_EQ(pairs[1], "AT*CONFIG_IDS=13" + ids + "AT*CTRL=14,4,0\r");
  EXPECT_EQ(pairs[2], "AT*CONFIG_IDS=15" + ids + "AT*CTRL=16,5,0\r");
  EXPECT_EQ(window.configTextClears, 10);

  clock.Advance(50);
  supervisor.PeriodicCmdTimerTimer();
  EXPECT_EQ(window.configSockets, 2) << "an eleventh tick replaces the unanswering socket";
  EXPECT_EQ(state.ConfigRequestCount, 0);
  EXPECT_EQ(window.interval, kTickReconnectingConfig);
  EXPECT_NE(LogText().find("T5559i : socket created and thread started (attempts)"), std::string::npos);

  supervisor.ConfigTextArrived();
  EXPECT_FALSE(state.ConfigRequestPending);
  EXPECT_EQ(window.interval, kTickRunning);
  testing::CloseSocket(accepted);
}

TEST_F(LinkSupervisorTest, ARequestWithoutAConfigurationSocketCreatesOneInstead) {
  state.LastNavdataTick = clock.TickCount();
  state.ConfigRequestPending = true;
  supervisor.PeriodicCmdTimerTimer();
  EXPECT_EQ(window.configSockets, 1);
  EXPECT_EQ(window.interval, kTickReconnectingConfig);
  EXPECT_EQ(state.Channel.CmdSeq, 1u) << "no request is sent on that tick";
}

}  // namespace
}  // namespace ornix
