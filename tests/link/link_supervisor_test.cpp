/*
 * Runs a LinkSupervisor against fake sockets that record each sent datagram with the fake clock's
 * tick, and a window that keeps only the last Wi-Fi text it was given. Service returns the
 * interval until the next tick, or nullopt once stopped, and RunService fires ticks as the clock
 * advances. Tests write fields of the shared LinkState directly to stage silence, pending requests
 * and counter wrap. NavdataArrived and ConfigTextArrived stand in for the socket handlers. The
 * checks cover socket counts, the sequence counter, the timed datagrams and the log.
 */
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
using testing::RunService;

// The main window as the supervisor sees it.
class RecordingWindow : public LinkWindow {
 public:
  void ShowWifiQuality(uint32_t quality) override { wifi = std::to_string(quality); }
  void BlankWifiQuality() override { wifi = " "; }

  // "unset" tells a window that was never touched apart from one that was blanked to " ".
  std::string wifi = "unset";
};

// A datagram and the milliseconds from a chosen moment to when it went out.
struct Timed {
  uint32_t atMs;
  std::string text;
  // The defaulted == lets EXPECT_EQ compare whole vectors, and PrintTo gives readable failure
  // output.
  bool operator==(const Timed&) const = default;
};
void PrintTo(const Timed& sent, std::ostream* out) { *out << sent.atMs << " ms: " << sent.text; }

class LinkSupervisorTest : public ::testing::Test {
 protected:
  LinkSupervisorTest() {
    log.Restart(logPath, kLogAllChannels);
    // With the clock attached, each recorded datagram gets the tick at which it was sent.
    sockets.sent.clock = &clock;
    supervisor.Start();
  }
  ~LinkSupervisorTest() override { std::filesystem::remove(logPath); }
  std::string LogText() {
    std::ifstream in(logPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs the supervisor as its timer does for `ms` of the clock.
  void Run(uint32_t ms) { RunService(supervisor, clock, ms); }
  // The datagrams sent since the last call.
  std::vector<std::string> Datagrams() {
    // Clears ticks and texts together so the two parallel vectors stay aligned.
    sockets.sent.ticks.clear();
    return std::exchange(sockets.sent.texts, {});
  }
  // The same, each with its time from `since`.
  std::vector<Timed> TimedDatagrams(uint32_t since) {
    std::vector<Timed> timed;
    for (size_t i = 0; i < sockets.sent.texts.size(); ++i)
      timed.push_back({sockets.sent.ticks[i] - since, sockets.sent.texts[i]});
    Datagrams();
    return timed;
  }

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
  // Both socket handlers do nothing, and the Wi-Fi lambda reads the member so a test can change
  // the quality it reports.
  LinkSupervisor supervisor{state,
                            sockets,
                            {[](SocketEvent) {}, [](SocketEvent) {}},
                            window,
                            log,
                            clock,
                            [this] { return wifiQuality; }};
};

TEST_F(LinkSupervisorTest, WithoutADroneBothUdpSocketsAreRecreatedOnEveryTick) {
  Run(kTickRunning - 1);
  EXPECT_EQ(sockets.navSockets, 0) << "the first tick comes a running interval after the start";
  Run(1);
  EXPECT_EQ(sockets.navSockets, 1);
  EXPECT_TRUE(state.channel.CmdSocket);
  EXPECT_EQ(window.wifi, " ") << "the bar is blanked after its refresh in the same tick";
  EXPECT_TRUE(state.sockInitPending);
  EXPECT_EQ(state.lastVideoCodec, -1);

  // The send moves the counter to 2. The next tick recreates the sockets and brings it back to 1.
  state.channel.SendCmd("AT*FTRIM=#");
  EXPECT_EQ(state.channel.CmdSeq, 2u);
  EXPECT_EQ(supervisor.Service(), kTickWaitingForTelemetry);
  Run(kTickWaitingForTelemetry - 1);
  EXPECT_EQ(sockets.navSockets, 1);
  Run(1);
  EXPECT_EQ(sockets.navSockets, 2);
  EXPECT_EQ(state.channel.CmdSeq, 1u);

  const std::string text = LogText();
  EXPECT_NE(text.find("T5554i : socket created and thread started\r\n"), std::string::npos);
  EXPECT_NE(text.find("T5556o : attempt to create socket\r\n"), std::string::npos);
  EXPECT_NE(text.find("U5556o : AT*COMWDG=1\r\r\n"), std::string::npos)
      << "the second tick feeds the watchdog";
}

TEST_F(LinkSupervisorTest, SilenceAndWifiThresholdsAreStrictlyMoreThan) {
  // Timed so that exactly 2000 ms of silence and exactly 500 ms since the Wi-Fi refresh have
  // passed at the first tick.
  state.lastNavdataTick = clock.TickCount() + kTickRunning - 2000;
  state.lastWifiRefreshTick = clock.TickCount() + kTickRunning - 500;
  Run(kTickRunning);
  EXPECT_EQ(sockets.navSockets, 0) << "exactly 2000 ms of silence is not silence yet";
  EXPECT_EQ(window.wifi, "unset") << "exactly 500 ms does not refresh";

  // A second interval pushes both gaps past their limits, so the sockets are recreated and the
  // refresh is stamped.
  Run(kTickRunning);
  EXPECT_EQ(sockets.navSockets, 1);
  EXPECT_EQ(state.lastWifiRefreshTick, clock.TickCount());
}

TEST_F(LinkSupervisorTest, TickArithmeticSurvivesTheCounterWrap) {
  // Stop and Start re-arm the timer from the new clock value, so the first tick lands at 100.
  clock.Set(100 - kTickRunning);
  supervisor.Stop();
  supervisor.Start();
  // Unsigned arithmetic gives 100 - 0xFFFFFF00 = 356, below the 2000 ms limit, so no sockets are
  // recreated. A refresh stamped at 100 is 0 ms old.
  state.lastNavdataTick = 0xFFFFFF00u;  // 356 ms before the tick, across the wrap
  state.lastWifiRefreshTick = 100;
  Run(kTickRunning);
  EXPECT_EQ(clock.TickCount(), 100u);
  EXPECT_EQ(sockets.navSockets, 0);
}

TEST_F(LinkSupervisorTest, FirstTelemetryRunsTheSessionStartupThenRequestsTheConfiguration) {
  Run(kTickRunning);  // Start -> waiting for telemetry
  Datagrams();

  // The first datagram opens the configuration socket, marks the start-up as pending and stamps
  // the telemetry time.
  supervisor.NavdataArrived();
  EXPECT_EQ(sockets.configSockets, 1);
  EXPECT_TRUE(state.sessionStartPending);
  EXPECT_EQ(state.lastNavdataTick, clock.TickCount());
  supervisor.NavdataArrived();
  EXPECT_EQ(sockets.configSockets, 1) << "only the first datagram starts the link";

  // The next tick begins the start-up; its gaps pass between ticks of the clock, so the window
  // thread runs on through them.
  const uint32_t tick = clock.TickCount() + kTickWaitingForTelemetry;
  // At 339 ms the last step, due at 340, has not gone out yet.
  Run(kTickWaitingForTelemetry + 339);
  EXPECT_FALSE(state.configRequestPending) << "the start-up has one step to go";
  Run(1);
  const std::string ids = ",\"b2989bb7\",\"c2119cb0\",\"d7193eb9\"\r";
  // Numbers run from 1 to 12. Each CONFIG_IDS datagram uses two numbers, and the three of them
  // share the 340 ms step.
  const std::vector<Timed> expected = {
      {0, "AT*COMWDG=1\r"},
      {20, "AT*CONFIG=1,\"custom:session_id\",\"b2989bb7\"\r"},
      {20, "AT*CTRL=2,5,0\r"},
      {120, "AT*CONFIG=3,\"custom:application_id\",\"d7193eb9\"\r"},
      {120, "AT*CTRL=4,5,0\r"},
      {220, "AT*CONFIG=5,\"custom:profile_id\",\"c2119cb0\"\r"},
      {220, "AT*CTRL=6,5,0\r"},
      {340, "AT*CONFIG_IDS=7" + ids + "AT*CONFIG=8,\"general:navdata_demo\",\"TRUE\"\r"},
      {340, "AT*CONFIG_IDS=9" + ids + "AT*CONFIG=10,\"general:navdata_options\",\"4194305\"\r"},
      {340, "AT*CONFIG_IDS=11" + ids + "AT*CTRL=12,5,0\r"},
  };
  EXPECT_EQ(TimedDatagrams(tick), expected);
  EXPECT_EQ(state.channel.CmdSeq, 13u);
  EXPECT_FALSE(state.sessionStartPending);
  EXPECT_TRUE(state.configRequestPending);
  // A stale text lets the check below show that requests empty it.
  state.configText.Append("an older dump");

  // Once the configuration socket is connected each tick sends one request pair, 10 ms apart.
  sockets.config->connected = true;
  for (int request = 1; request <= 10; ++request) {
    const uint32_t requestTick = tick + request * kTickWaitingForTelemetry;
    state.lastNavdataTick = clock.TickCount();  // telemetry goes on arriving
    // Runs until 10 ms past each request tick, so both halves of the pair are out.
    Run(requestTick + 10 - clock.TickCount());
    EXPECT_EQ(state.configRequestCount, request);
    const std::vector<Timed> sent = TimedDatagrams(requestTick);
    ASSERT_EQ(sent.size(), 3u);  // the watchdog and a request pair
    EXPECT_EQ(sent[1].atMs, 0u);
    EXPECT_EQ(sent[2].atMs, 10u);
    if (request == 1) {
      // The first pair continues the numbering at 13. It sends CTRL with 4, then CTRL with 5 ten
      // milliseconds later.
      EXPECT_EQ(sent[1].text, "AT*CONFIG_IDS=13" + ids + "AT*CTRL=14,4,0\r");
      EXPECT_EQ(sent[2].text, "AT*CONFIG_IDS=15" + ids + "AT*CTRL=16,5,0\r");
    }
  }
  EXPECT_EQ(state.configText.Text(), "") << "each request empties the text of the last dump";

  state.lastNavdataTick = clock.TickCount();
  // Goes from 10 ms past the tenth request tick to the eleventh tick.
  Run(kTickWaitingForTelemetry - 10);
  EXPECT_EQ(sockets.configSockets, 2) << "an eleventh tick replaces the unanswering socket";
  EXPECT_EQ(state.configRequestCount, 0);
  EXPECT_EQ(supervisor.Service(), kTickReconnectingConfig);
  EXPECT_NE(LogText().find("T5559i : socket created and thread started (attempts)"), std::string::npos);

  // The answer comes 30 ms after the reconnect.
  clock.Advance(30);
  supervisor.ConfigTextArrived();
  EXPECT_FALSE(state.configRequestPending);
  EXPECT_EQ(supervisor.Service(), kTickRunning) << "the running interval counts from the answer";
}

TEST_F(LinkSupervisorTest, ARequestWithoutAConfigurationSocketCreatesOneInstead) {
  // Stamped one running interval ahead, so at the first tick the silence is 0 ms.
  state.lastNavdataTick = clock.TickCount() + kTickRunning;
  state.configRequestPending = true;
  Run(kTickRunning);
  EXPECT_EQ(sockets.configSockets, 1);
  EXPECT_EQ(supervisor.Service(), kTickReconnectingConfig);
  EXPECT_EQ(state.channel.CmdSeq, 1u) << "no request is sent on that tick";
}

TEST_F(LinkSupervisorTest, SocketsRecreatedDuringTheStartupDropTheRestOfIt) {
  Run(kTickRunning);
  supervisor.NavdataArrived();
  // Twenty milliseconds into the start-up, only the first CONFIG and CTRL pair has been sent.
  Run(kTickWaitingForTelemetry + 20);  // the start-up's first pair is out
  Datagrams();
  supervisor.ConfigTextArrived();                    // a chunk brings the ticks to 50 ms
  // The next tick comes later than now, so the silence there is over 2000 ms.
  state.lastNavdataTick = clock.TickCount() - 2000;  // and the telemetry is silent
  Run(400);
  EXPECT_EQ(sockets.navSockets, 2);
  // The rest of the start-up never goes out; only the watchdog feeds remain, and the counter is
  // back to 1.
  for (const std::string& text : Datagrams()) EXPECT_EQ(text, "AT*COMWDG=1\r");
  EXPECT_EQ(state.channel.CmdSeq, 1u);
  EXPECT_FALSE(state.configRequestPending);
}

TEST_F(LinkSupervisorTest, AStoppedSupervisorNeitherTicksNorRestartsOnAnAnswer) {
  // A supervisor stopped before its first tick reports no interval, an answer does not re-arm it,
  // and 1000 ms creates no sockets.
  supervisor.Stop();
  EXPECT_EQ(supervisor.Service(), std::nullopt);
  supervisor.ConfigTextArrived();
  Run(1000);
  EXPECT_EQ(sockets.navSockets, 0);
}

}  // namespace
}  // namespace ornix
