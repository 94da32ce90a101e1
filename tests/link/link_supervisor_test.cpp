#include "link/link_supervisor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/fake_clock.h"
#include "support/fake_link.h"

namespace ornix {
namespace {

using testing::FakeClock;
using testing::FakeLinkSockets;

// The main window as the supervisor sees it.
class RecordingWindow : public LinkWindow {
 public:
  void SetCmdTimerInterval(uint32_t ms) override { interval = ms; }
  void ShowWifiQuality(uint32_t quality) override { wifi = std::to_string(quality); }
  void BlankWifiQuality() override { wifi = " "; }

  uint32_t interval = kTickRunning;
  std::string wifi = "unset";
};

class LinkSupervisorTest : public ::testing::Test {
 protected:
  LinkSupervisorTest() { log.Restart(logPath, kLogAllChannels); }
  ~LinkSupervisorTest() override { std::filesystem::remove(logPath); }
  std::string LogText() {
    std::ifstream in(logPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The datagrams sent since the last call.
  std::vector<std::string> Datagrams() { return std::exchange(sockets.sent.texts, {}); }

  FakeClock clock{100000};
  std::string logPath = (std::filesystem::temp_directory_path() /
                         ("ornix-sup-" + std::to_string(::getpid()) + "-" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log"))
                            .string();
  DebugLog log{clock, NumberFormat{}};
  LinkState state{log};
  FakeLinkSockets sockets;
  RecordingWindow window;
  uint32_t wifiQuality = 70;
  LinkSupervisor supervisor{
      state, sockets, {[](SocketEvent) {}, [](SocketEvent) {}}, window, log, clock, clock, [this] {
        return wifiQuality;
      }};
};

TEST_F(LinkSupervisorTest, WithoutADroneBothUdpSocketsAreRecreatedOnEveryTick) {
  supervisor.PeriodicCmdTimerTimer();
  EXPECT_EQ(sockets.navSockets, 1);
  EXPECT_TRUE(state.Channel.CmdSocket);
  EXPECT_EQ(window.interval, kTickWaitingForTelemetry);
  EXPECT_EQ(window.wifi, " ") << "the bar is blanked after its refresh in the same tick";
  EXPECT_TRUE(state.SockInitPending);
  EXPECT_EQ(state.LastVideoCodec, -1);

  state.Channel.SendCmd("AT*FTRIM=#");
  EXPECT_EQ(state.Channel.CmdSeq, 2u);
  clock.Advance(500);
  supervisor.PeriodicCmdTimerTimer();
  EXPECT_EQ(sockets.navSockets, 2);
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
  EXPECT_EQ(sockets.navSockets, 0) << "exactly 2000 ms of silence is not silence yet";
  EXPECT_EQ(window.wifi, "unset") << "exactly 500 ms does not refresh";

  clock.Advance(1);
  supervisor.PeriodicCmdTimerTimer();
  EXPECT_EQ(sockets.navSockets, 1);
  EXPECT_EQ(state.LastWifiRefreshTick, clock.TickCount());
}

TEST_F(LinkSupervisorTest, TickArithmeticSurvivesTheCounterWrap) {
  clock.Set(100);
  state.LastNavdataTick = 0xFFFFFF00u;  // 356 ms ago, across the wrap
  state.LastWifiRefreshTick = clock.TickCount();
  supervisor.PeriodicCmdTimerTimer();
  EXPECT_EQ(sockets.navSockets, 0);
}

TEST_F(LinkSupervisorTest, FirstTelemetryRunsTheSessionStartupThenRequestsTheConfiguration) {
  supervisor.PeriodicCmdTimerTimer();  // Start -> waiting for telemetry
  Datagrams();

  supervisor.NavdataArrived();
  EXPECT_EQ(sockets.configSockets, 1);
  EXPECT_TRUE(state.SessionStartPending);
  EXPECT_EQ(state.LastNavdataTick, clock.TickCount());
  supervisor.NavdataArrived();
  EXPECT_EQ(sockets.configSockets, 1) << "only the first datagram starts the link";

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
  EXPECT_EQ(Datagrams(), expected);
  EXPECT_EQ(state.Channel.CmdSeq, 13u);
  EXPECT_TRUE(state.ConfigRequestPending);
  state.ConfigText.Append("an older dump");

  // Once the configuration socket is connected each tick sends one request pair.
  sockets.config->connected = true;
  for (int request = 1; request <= 10; ++request) {
    clock.Advance(50);
    supervisor.PeriodicCmdTimerTimer();
    EXPECT_EQ(state.ConfigRequestCount, request);
  }
  EXPECT_EQ(state.ConfigText.Text(), "") << "each request empties the text of the last dump";
  EXPECT_EQ(clock.sleeps.back(), 10u);
  const auto pairs = Datagrams();
  ASSERT_EQ(pairs.size(), 30u);  // per tick: the watchdog and a request pair
  EXPECT_EQ(pairs[1], "AT*CONFIG_IDS=13" + ids + "AT*CTRL=14,4,0\r");
  EXPECT_EQ(pairs[2], "AT*CONFIG_IDS=15" + ids + "AT*CTRL=16,5,0\r");

  clock.Advance(50);
  supervisor.PeriodicCmdTimerTimer();
  EXPECT_EQ(sockets.configSockets, 2) << "an eleventh tick replaces the unanswering socket";
  EXPECT_EQ(state.ConfigRequestCount, 0);
  EXPECT_EQ(window.interval, kTickReconnectingConfig);
  EXPECT_NE(LogText().find("T5559i : socket created and thread started (attempts)"), std::string::npos);

  supervisor.ConfigTextArrived();
  EXPECT_FALSE(state.ConfigRequestPending);
  EXPECT_EQ(window.interval, kTickRunning);
}

TEST_F(LinkSupervisorTest, ARequestWithoutAConfigurationSocketCreatesOneInstead) {
  state.LastNavdataTick = clock.TickCount();
  state.ConfigRequestPending = true;
  supervisor.PeriodicCmdTimerTimer();
  EXPECT_EQ(sockets.configSockets, 1);
  EXPECT_EQ(window.interval, kTickReconnectingConfig);
  EXPECT_EQ(state.Channel.CmdSeq, 1u) << "no request is sent on that tick";
}

}  // namespace
}  // namespace ornix
