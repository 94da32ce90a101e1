// A flight exported as CSV holds the rows of its log, in SI units, with "." as the decimal
// separator under a locale whose separator is ",".
#include "link/flight_log_csv.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "link/flight_log_file.h"
#include "support/comma_locale.h"
#include "support/fake_clock.h"
#include "support/fixtures.h"

namespace ornix {
namespace {

// One telemetry reading as test input. `now` is the clock value handed to the writer, and `state`
// and `battery` go into the log as they are.
struct Telemetry {
  uint32_t now;
  uint32_t state, battery;
  int32_t altitudeMm;
  float pitch, roll, yaw, vx, vy, vz;  // as the drone sends them: millidegrees, mm/s
  float m1, m2;                        // the magnetometer components the heading comes from
};

// Writes `value` little-endian into four bytes of the demo payload, starting at `offset`.
void Put(NavdataState& state, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) state.demo.bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Lays the fields into the demo payload at offsets 4 to 32. Floats are moved with bit_cast so
// their bit pattern is kept, and the signed altitude is stored as its two's-complement bits. The
// magnetometer floats are copied in host byte order at bytes 18 and 22.
NavdataState Decoded(const Telemetry& t) {
  NavdataState state;
  state.navState = t.state;
  Put(state, 4, t.battery);
  Put(state, 8, std::bit_cast<uint32_t>(t.pitch));
  Put(state, 12, std::bit_cast<uint32_t>(t.roll));
  Put(state, 16, std::bit_cast<uint32_t>(t.yaw));
  Put(state, 20, static_cast<uint32_t>(t.altitudeMm));
  Put(state, 24, std::bit_cast<uint32_t>(t.vx));
  Put(state, 28, std::bit_cast<uint32_t>(t.vy));
  Put(state, 32, std::bit_cast<uint32_t>(t.vz));
  std::memcpy(state.magneto.bytes.data() + 18, &t.m1, 4);
  std::memcpy(state.magneto.bytes.data() + 22, &t.m2, 4);
  return state;
}

TEST(FlightLogCsvTest, ALogWrittenByTheProgramExportsToTheRowsItHolds) {
  const struct {
    Telemetry telemetry;
    std::string row;
  } cases[] = {
      {{1000, 0x0f8004f4, 100, 0, 0, 0, 0, 0, 0, 0, 0, 1},  // landed, heading 90
       "0,0x0f8004f4,100,0.000,0.000,0.000,0.000,0.000,0.000,0.000,90.0"},
      {{1250, 0x0f8004f5, 76, 1534, -2000.4f, 1500, -179000, 120, -35, 8, 1, 1},
       "250,0x0f8004f5,76,1.534,-2.000,1.500,-179.000,0.120,-0.035,0.008,45.0"},
      {{1300, 0x80000001, 9, -12, -0.3f, 999, 359999, -2500.6f, 1, -1000, -1, 0},  // heading 180
       "300,0x80000001,9,-0.012,0.000,0.999,359.999,-2.501,0.001,-1.000,180.0"},
  };
  const auto folder = std::filesystem::temp_directory_path() / ("ornix-csv-" + std::to_string(::getpid()));
  std::string log;
  {
    testing::FakeClock clock;
    FlightLogFile writer(clock, folder.string());
    writer.Begin(1000);
    for (const auto& c : cases) {
      writer.Telemetry(c.telemetry.now, Decoded(c.telemetry));
      // Commands and the REC line are written too, but only NAV lines become samples, so there are
      // exactly three rows.
      writer.Command(c.telemetry.now, "AT*PCMD_MAG=5,0,0,0,0,0,0,0\r");
    }
    writer.Recording(1300, 100, "/videos/a.mkv");
    log = testing::ReadFile(writer.Path());
  }
  // The log text has already been copied, so the folder can go before the checks run.
  std::filesystem::remove_all(folder);

  std::string expected = std::string(kFlightCsvHeader) + "\n";
  for (const auto& c : cases) expected += c.row + "\n";
  const std::vector<FlightSample> samples = ReadFlightLog(log).samples;
  ASSERT_EQ(samples.size(), std::size(cases)) << log;
  EXPECT_EQ(FlightSamplesCsv(samples), expected);

  // Under a locale whose decimal separator is "," the export must stay byte for byte the same.
  testing::CommaDecimalLocale comma;
  ASSERT_TRUE(comma.Active());
  EXPECT_EQ(FlightSamplesCsv(samples), expected);
}

TEST(FlightLogCsvTest, AFlightWithoutTelemetryIsTheHeaderAlone) {
  EXPECT_EQ(FlightSamplesCsv({}), std::string(kFlightCsvHeader) + "\n");
}

}  // namespace
}  // namespace ornix
