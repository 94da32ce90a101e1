/*
 * Checks the text flight log. FormatFlightSample writes one NAV line per sample, and ReadFlightLog
 * parses those lines back while skipping commands, damaged lines, garbage and blank lines.
 * FlightLogFile writes nothing before Begin, and it names its file from the clock's local time to
 * the second. It adds a numeric suffix when that name is taken and stamps each line with
 * milliseconds since Begin. Each test works in a temporary folder tied to the process id and
 * removes it afterwards.
 */
#include "link/flight_log_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/fake_clock.h"
#include "support/fixtures.h"

namespace ornix {
namespace {

// Copies the demo payload out of a fixture datagram: past the first option's offset and its frame,
// for the payload's size.
NavdataState Decoded(const std::string& datagram) {
  NavdataState state;
  state.navState = 0x0f8004f5;
  std::memcpy(state.demo.bytes.data(), datagram.data() + kNavFirstOptionOffset + kNavOptionFrameSize,
              kNavDemoPayloadSize);
  return state;
}

TEST(FlightSamples, ReadBackWhatIsWrittenAndSkipEverythingElse) {
  FlightSample s;
  s.ms = 1500;
  s.state = 0x0f8004f5;
  s.battery = 76;
  s.altitudeMm = 534;
  s.pitch = -2000;
  s.roll = 1500;
  s.yaw = -179000;
  s.vx = 120;
  s.vy = -35;
  s.vz = 8;
  s.heading = 271.5f;
  // The fields come out in a fixed order, with state as eight hex digits and the heading with its
  // fraction.
  const std::string line = FormatFlightSample(s);
  EXPECT_EQ(line,
            "1500 NAV state=0f8004f5 bat=76 alt=534 pitch=-2000 roll=1500 yaw=-179000 vx=120 vy=-35 vz=8 "
            "hdg=271.5");
  // The text holds the header, a good line, a command, a damaged NAV line, garbage, an empty line
  // and the good line again. Only the two good lines should read back.
  const std::string text = std::string(kFlightLogHeader) + "\n" + line + "\n" +
                           "1600 CMD AT*FTRIM=3\n"
                           "1700 NAV state=zz bat=1\n"  // damaged
                           "garbage\n\n" +
                           line;  // the last line without its line feed, as a killed writer leaves it
  const std::vector<FlightSample> read = ReadFlightLog(text).samples;
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].ms, 1500u);
  EXPECT_EQ(read[0].state, 0x0f8004f5u);
  EXPECT_EQ(read[0].altitudeMm, 534);
  EXPECT_FLOAT_EQ(read[0].yaw, -179000);
  EXPECT_FLOAT_EQ(read[0].heading, 271.5f);
  EXPECT_EQ(read[1].battery, 76u);
}

TEST(FlightLogFile, StartsWhenTheDroneAnswersAndLogsTelemetryAndCommandsFromThenOn) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("ornix-flights-" + std::to_string(::getpid()));
  {
    testing::FakeClock clock;
    clock.localTime = {2026, 12, 13, {9, 5, 7, 500}};
    FlightLogFile log(clock, folder.string());
    // Before Begin, commands and telemetry are dropped and no file exists yet.
    log.Command(1000, "AT*FTRIM=1\r");
    log.Telemetry(1000, NavdataState{});
    EXPECT_EQ(log.Path(), "") << "no drone has answered yet";
    // From here, times are relative to 2000, so the command at 2050 is stamped 50.
    log.Begin(2000);
    log.Telemetry(2000, Decoded(testing::ReadFixture("navdata-demo-flying.bin")));
    // The expected line shows the inner "\r" turned into a space and the final one dropped.
    log.Command(2050, "AT*CONFIG_IDS=7,\"a\",\"b\",\"c\"\rAT*CTRL=8,5,0\r");
    log.Recording(2300, 200, "/videos/a b.mkv");  // its first frame came at 2100
    log.Recording(2400, 5000, "/videos/c.mkv");   // said to be older than the log: from its start
    ASSERT_NE(log.Path(), "");
    // The name comes from the local time down to the second; the 500 ms is not used.
    EXPECT_EQ(log.Path(), (folder / "flight-20261213-090507.log").string());
    const std::string text = testing::ReadFile(log.Path());  // current after every line
    // A match at position 0 means the file starts with the header and then the first NAV line,
    // stamped 0.
    EXPECT_EQ(text.rfind(std::string(kFlightLogHeader) + "\n0 NAV state=0f8004f5 bat=76 alt=534 ", 0), 0u)
        << text;
    EXPECT_NE(text.find("\n50 CMD AT*CONFIG_IDS=7,\"a\",\"b\",\"c\" AT*CTRL=8,5,0\n"), std::string::npos)
        << text;
    // 2300 - 200 = 2100, which is 100 after Begin. 2400 - 5000 would fall before the start, so it
    // is stamped 0.
    EXPECT_NE(text.find("\n100 REC /videos/a b.mkv\n0 REC /videos/c.mkv\n"), std::string::npos) << text;
    EXPECT_EQ(ReadFlightLog(text).samples.size(), 1u);
  }
  std::filesystem::remove_all(folder);
}

TEST(FlightLogFile, FlightsBegunInTheSameSecondKeepTheirOwnLogs) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("ornix-same-second-" + std::to_string(::getpid()));
  testing::FakeClock clock;
  // The clock never moves, so all three Begins fall in the same second.
  clock.localTime = {2026, 12, 13, {23, 59, 59, 10}};
  {
    FlightLogFile first(clock, folder.string()), second(clock, folder.string()),
        third(clock, folder.string());
    // The order of Begin decides the suffixes: the first takes the bare name, then _2 and _3.
    for (FlightLogFile* log : {&first, &second, &third}) {
      log->Begin(0);
      log->Command(5, "AT*REF=1,290718208\r");
    }
    EXPECT_EQ(std::filesystem::path(first.Path()).filename(), "flight-20261213-235959.log");
    EXPECT_EQ(std::filesystem::path(second.Path()).filename(), "flight-20261213-235959_2.log");
    EXPECT_EQ(std::filesystem::path(third.Path()).filename(), "flight-20261213-235959_3.log");
    for (FlightLogFile* log : {&first, &second, &third})
      EXPECT_EQ(testing::ReadFile(log->Path()),
                std::string(kFlightLogHeader) + "\n5 CMD AT*REF=1,290718208\n");
  }
  std::filesystem::remove_all(folder);
}

TEST(FlightLogFile, WithoutAUsableFolderNothingIsWritten) {
  testing::FakeClock clock;
  // An empty folder means no file at all, and a folder under /proc cannot be created; neither
  // should fail loudly.
  FlightLogFile none(clock, "");
  none.Begin(0);
  none.Telemetry(0, NavdataState{});
  EXPECT_EQ(none.Path(), "");
  FlightLogFile unwritable(clock, "/proc/ornix-flights");
  unwritable.Begin(0);
  unwritable.Telemetry(0, NavdataState{});
  unwritable.Command(1, "AT*FTRIM=1\r");  // no crash, no file
}

}  // namespace
}  // namespace ornix
