/*
 * Drives a DroneSession with fake sockets, a fake clock, a real debug log and a real flight log
 * file, and records each call the session makes on its window. Tests advance the clock with
 * RunService so the session's ticks fire, and they feed telemetry datagrams from a fixture and
 * configuration text in chunks. They then check the window calls, the link state, the parsed
 * ConfigTable and the log text. The fixture constructor restarts the log on all channels and
 * starts the session before any test body runs.
 */
#include "link/drone_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "link/flight_log_file.h"
#include "support/fake_clock.h"
#include "support/fake_link.h"
#include "support/fixtures.h"

namespace ornix {
namespace {

using testing::FakeClock;
using testing::FakeLinkSockets;
using testing::RunService;

// The main window as the session sees it: every call recorded in order.
class RecordingWindow : public SessionWindow {
 public:
  void ShowWifiQuality(uint32_t) override {}
  void BlankWifiQuality() override {}
  void ShowIndicators(const NavIndicators& shown) override {
    // Low and Critical both append " low", so these records cannot tell the two alarms apart.
    calls.push_back("indicators " + shown.battery + (shown.batteryAlarm != BatteryAlarm::None ? " low" : ""));
  }
  void ShowConfigError(const std::string& message) override { calls.push_back("error " + message); }
  void LoadSettingsWindows(const ConfigDump& dump) override {
    calls.push_back("load " + std::to_string(dump.lines.size()));
  }
  void StartVideo() override { calls.push_back("video"); }
  void EnableConfigMenus() override { calls.push_back("menus"); }

  // std::exchange hands back the calls so far and empties the list, so each check sees only the
  // calls since the previous one.
  std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }
  std::vector<std::string> calls;
};

// A dump of `lines` lines with the given codec, long enough (over 3000 characters) to be parsed.
std::string Dump(int codec, const std::string& extraLine = "") {
  // The codec sits on the second line. Padding lines are added while the size is at most 3000, so
  // the result goes past 3000 by at most one padding line. For example, "general:padding_0 =
  // 0123456789\n" is 31 characters.
  std::string text =
      "control:altitude_max = 3000\nvideo:video_codec = " + std::to_string(codec) + "\n" + extraLine;
  for (int i = 0; text.size() <= 3000; ++i)
    text += "general:padding_" + std::to_string(i) + " = 0123456789\n";
  return text;
}

class DroneSessionTest : public ::testing::Test {
 protected:
  DroneSessionTest() {
    // The members are already built at this point, so the log, link state and decoder the session
    // refers to exist before Start.
    log.Restart(logPath, kLogAllChannels);
    session.Start();
  }
  ~DroneSessionTest() override {
    // The flight log creates its folder only on Begin, and remove_all also handles a folder that
    // was never made.
    std::filesystem::remove(logPath);
    std::filesystem::remove_all(flightFolder);
  }

  std::string LogText() {
    std::ifstream in(logPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs the session's ticks as its timer does for `ms` of the clock.
  void Run(uint32_t ms) { RunService(session.Ticks(), clock, ms); }
  // Ticks until the telemetry socket exists, then one datagram starts the link and a tick later
  // the session start-up runs to its end.
  void StartLink() {
    // The first tick falls one running interval after Start and creates the telemetry socket that
    // the datagram needs.
    Run(kTickRunning);
    sockets.ReceiveDatagram(testing::ReadFixture("navdata-demo-flying.bin"));
    // This covers the tick that begins the start-up plus its 340 ms of staged sends, as
    // LinkSupervisorTest lays them out.
    Run(kTickWaitingForTelemetry + 340);
  }
  // A dump arriving in chunks of at most 1000 characters, as a drone sends it.
  void ReceiveDump(const std::string& text) {
    // substr clips the last chunk to whatever is left, so a 3031-character dump arrives as 1000,
    // 1000, 1000 and 31.
    for (size_t at = 0; at < text.size(); at += 1000) sockets.ReceiveConfigChunk(text.substr(at, 1000));
  }

  // The clock starts at 100000 ms, not at 0.
  FakeClock clock{100000};
  std::string logPath = (std::filesystem::temp_directory_path() /
                         ("ornix-session-" + std::to_string(::getpid()) + "-" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log"))
                            .string();
  DebugLog log{clock, NumberFormat{}};
  LinkState link{log};
  // The decoder is given link.lastNavdataTick, so its timestamps and the session's live in the
  // same place.
  NavdataDecoder navdata{link.lastNavdataTick, log, NumberFormat{}};
  ConfigTable config;
  FakeLinkSockets sockets;
  RecordingWindow window;
  std::string flightFolder = logPath + ".flights";
  FlightLogFile flightLog{clock, flightFolder};
  // The Wi-Fi quality source returns 50 every time, and the flight log is passed by pointer.
  DroneSession session{{.link = link,
                        .navdata = navdata,
                        .config = config,
                        .format = NumberFormat{},
                        .log = log,
                        .clock = clock,
                        .sockets = sockets,
                        .wifiQuality = [] { return 50u; },
                        .flightLog = &flightLog},
                       window};
};

TEST_F(DroneSessionTest, TelemetryStartsTheLinkThenReachesTheIndicatorsAtMostEvery100Ms) {
  Run(kTickRunning);
  ASSERT_EQ(sockets.navSockets, 1);
  const std::string flying = testing::ReadFixture("navdata-demo-flying.bin");
  sockets.ReceiveDatagram(flying);
  // The first datagram only starts the link. Its time counts as the last decode, so the 101 ms
  // wait below is needed before anything is shown.
  EXPECT_EQ(sockets.configSockets, 1) << "the first datagram opens the configuration socket";
  EXPECT_TRUE(window.TakeCalls().empty()) << "and counts as the last decode";
  clock.Advance(101);
  sockets.ReceiveDatagram(flying);
  EXPECT_EQ(window.TakeCalls(), std::vector<std::string>{"indicators 76"});
  // 101 + 100 leaves exactly 100 ms since the last decode, which is not enough; one more
  // millisecond makes 101 and shows again. The limit is strictly more than 100 ms.
  clock.Advance(100);
  sockets.ReceiveDatagram(flying);
  EXPECT_TRUE(window.TakeCalls().empty()) << "within 100 ms of the last decode";
  clock.Advance(1);
  sockets.ReceiveDatagram(flying);
  EXPECT_EQ(window.TakeCalls(), std::vector<std::string>{"indicators 76"});
  EXPECT_EQ(sockets.configSockets, 1);

  // Calls the handler the session registered on the fake telemetry socket directly, as the socket
  // would on losing its peer.
  sockets.navHandler(SOCK_DISCONNECTED);
  EXPECT_NE(LogText().find("T5554i : socket disconnected\r\n"), std::string::npos);
}

TEST_F(DroneSessionTest, TheFlightLogHoldsTheDecodedTelemetryAndTheCommandsSent) {
  StartLink();
  clock.Advance(101);
  sockets.ReceiveDatagram(testing::ReadFixture("navdata-demo-flying.bin"));
  // Opening the file while the session is still alive shows that lines reach the file as they are
  // written.
  std::ifstream in(flightLog.Path());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(ReadFlightLog(text.str()).samples.size(), 1u)
      << "the datagram that starts the link is not decoded";
  // The session-id command sent during start-up is written as a CMD line without its "\r".
  EXPECT_NE(text.str().find(" CMD AT*CONFIG=1,\"custom:session_id\",\"b2989bb7\"\n"), std::string::npos);
  EXPECT_EQ(text.str().find("COMWDG"), std::string::npos) << "the watchdog is no command of the flight";
}

TEST_F(DroneSessionTest, ALowBatteryIsShownWithEveryDecodeAndLoggedOncePerCrossing) {
  Run(kTickRunning);
  std::string low = testing::ReadFixture("navdata-demo-flying.bin");
  low[24] = 15;  // the demo option's battery level, little-endian
  // The first of the three datagrams starts the link and is not decoded, so three datagrams give
  // two indicator calls.
  for (int i = 0; i < 3; ++i) {
    clock.Advance(101);
    sockets.ReceiveDatagram(low);
  }
  EXPECT_EQ(window.TakeCalls(), (std::vector<std::string>{"indicators 15 low", "indicators 15 low"}));
  const std::string text = LogText();
  const std::string line = "U5554i : battery low, 15 %\r\n";
  const size_t first = text.find(line);
  ASSERT_NE(first, std::string::npos);
  // Searches again after the first match; finding the line a second time would mean the crossing
  // was logged twice.
  EXPECT_EQ(text.find("battery low", first + line.size()), std::string::npos) << "once per crossing";
}

TEST_F(DroneSessionTest, AUsableDumpLoadsTheWindowsThenStartsTheVideoThenEnablesTheMenus) {
  StartLink();
  ASSERT_TRUE(link.configRequestPending);
  const std::string dump = Dump(129);
  // Exactly 3000 characters are not enough to parse, because Dump relies on a dump being over
  // 3000.
  sockets.ReceiveConfigChunk(dump.substr(0, 3000));
  EXPECT_FALSE(link.configRequestPending) << "the first chunk answers the request";
  EXPECT_TRUE(window.TakeCalls().empty()) << "3000 characters are not parsed yet";
  sockets.ReceiveConfigChunk(dump.substr(3000));
  // The load call reports the line count, which for this dump equals the number of line feeds.
  const size_t lines = std::count(dump.begin(), dump.end(), '\n');
  EXPECT_EQ(window.TakeCalls(),
            (std::vector<std::string>{"load " + std::to_string(lines), "video", "menus"}));
  EXPECT_EQ(config.altitude_max, 3000);
  EXPECT_EQ(link.lastVideoCodec, 129);
  EXPECT_NE(LogText().find("T5559i : string received\r\n"), std::string::npos);

  // The same codec again: no restart. After telemetry silence the next dump restarts the video.
  session.RequestConfigDump();
  EXPECT_TRUE(link.configRequestPending);
  EXPECT_EQ(link.configText.Text(), "");
  EXPECT_NE(LogText().find("T5559i : request for tcp packet set\r\n"), std::string::npos);
  ReceiveDump(dump);
  EXPECT_EQ(window.TakeCalls(), (std::vector<std::string>{"load " + std::to_string(lines), "menus"}));
  // More than 2000 ms without telemetry makes the link forget its codec, shown as -1. Because of
  // that, the same codec 129 starts the video again on the next dump.
  Run(2001 + kTickRunning);
  EXPECT_EQ(link.lastVideoCodec, -1);
  session.RequestConfigDump();
  ReceiveDump(dump);
  EXPECT_EQ(window.TakeCalls(),
            (std::vector<std::string>{"load " + std::to_string(lines), "video", "menus"}));
}

TEST_F(DroneSessionTest, AValueThatDoesNotConvertIsReportedOncePerDumpAndLoggedEachTime) {
  StartLink();
  // "perhaps" is put after the codec line and before the padding, so the lines before it have
  // already been stored when parsing meets it.
  const std::string bad = Dump(129, "control:outdoor = perhaps\n");
  ReceiveDump(bad);
  // An extra chunk makes the dump parse again. That parse logs the bad value a second time but
  // does not report it to the window again.
  sockets.ReceiveConfigChunk("general:more = 1\n");
  const std::vector<std::string> calls = window.TakeCalls();
  ASSERT_EQ(calls.size(), 1u) << "no load step, no video, no menus; one report for the dump";
  // rfind with position 0 only matches at the start, so this asks whether the call begins with
  // "error ".
  EXPECT_EQ(calls[0].rfind("error ", 0), 0u);
  EXPECT_NE(calls[0].find("perhaps"), std::string::npos);
  // Drops the six characters of "error ", which leaves the message as it was reported.
  const std::string message = calls[0].substr(6);
  size_t logged = 0;
  for (size_t at = LogText().find("T5559i : " + message); at != std::string::npos;
       at = LogText().find("T5559i : " + message, at + 1))
    ++logged;
  EXPECT_EQ(logged, 2u) << "each parse of the dump logs it";
  EXPECT_EQ(config.altitude_max, 3000) << "lines before the bad one keep what they stored";

  session.RequestConfigDump();
  ReceiveDump(bad);
  EXPECT_EQ(window.TakeCalls().size(), 1u) << "a fresh dump is reported again";
}

TEST_F(DroneSessionTest, AnEndlessDumpIsBoundedNotedOnceAndKeepsWhatWasParsed) {
  StartLink();
  ReceiveDump(Dump(129));
  ASSERT_EQ(window.TakeCalls().back(), "menus");
  // The drone goes on sending valid-looking lines without end, in chunks as large as the receiver
  // reads.
  const std::string chunk = [] {
    std::string lines;
    while (lines.size() < 4900) lines += "general:endless = 0123456789\n";
    return lines;
  }();
  const size_t logBefore = LogText().size();
  size_t sent = 0;
  // Keeps sending until at least twice the accumulator's bound has been offered.
  for (; sent < 2 * ConfigTextAccumulator::kMaxLength; sent += chunk.size())
    sockets.ReceiveConfigChunk(chunk);
  EXPECT_LE(link.configText.Text().size(), ConfigTextAccumulator::kMaxLength);
  const std::string log = LogText().substr(logBefore);
  const std::string note = "bytes: the rest is dropped until the next request";
  EXPECT_NE(log.find(note), std::string::npos);
  EXPECT_EQ(log.find(note), log.rfind(note)) << "noted once";
  // Whole-text log lines stop once the text is long: the log grows with what was received, not
  // with its square.
  EXPECT_LT(log.size(), ConfigTextAccumulator::kMaxLength + sent / 4 + 200'000) << "for " << sent << " bytes";
  EXPECT_EQ(config.video_codec, 129) << "what was parsed is kept";
  // Each chunk under the bound re-parses the text; none past it, and nothing else happens.
  size_t loads = 0;
  for (const std::string& call : window.TakeCalls()) {
    EXPECT_TRUE(call.rfind("load", 0) == 0 || call == "menus") << call;
    loads += call.rfind("load", 0) == 0;
  }
  // Only chunks that arrive while the text is under the bound can cause a load, so loads are at
  // most kMaxLength divided by the 4901-character chunk.
  EXPECT_LE(loads, ConfigTextAccumulator::kMaxLength / chunk.size());

  // The next request empties the text: a fresh dump is read again.
  session.RequestConfigDump();
  // Codec 130 tells the fresh dump apart from the 129 kept from before.
  ReceiveDump(Dump(130));
  const std::vector<std::string> calls = window.TakeCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "menus");
  EXPECT_EQ(config.video_codec, 130);
}

}  // namespace
}  // namespace ornix
