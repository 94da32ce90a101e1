#include "link/flight_log_csv.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>

namespace ornix {
namespace {

// Fixed-point with `decimals` digits; std::to_chars never looks at the locale (printf does).
void AppendFixed(std::string& out, double value, int decimals) {
  char text[64];
  // Adding 0.0 turns a negative zero (a log's "-0") into "0.000".
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value + 0.0, std::chars_format::fixed, decimals);
  if (error == std::errc()) out.append(text, end);
}

}  // namespace

std::string FlightCsvRow(const FlightSample& s) {
  char state[16];
  std::snprintf(state, sizeof state, "0x%08" PRIx32, s.state);
  std::string row = std::to_string(s.ms) + ',' + state + ',' + std::to_string(s.battery);
  // The log keeps millimetres, millidegrees and millimetres per second: three decimals lose nothing.
  for (const double thousandths : {double(s.altitudeMm), double(s.pitch), double(s.roll), double(s.yaw),
                                   double(s.vx), double(s.vy), double(s.vz)}) {
    row += ',';
    AppendFixed(row, thousandths / 1000, 3);
  }
  row += ',';
  AppendFixed(row, s.heading, 1);  // the log keeps tenths of a degree
  return row;
}

std::string FlightSamplesCsv(const std::vector<FlightSample>& samples) {
  std::string csv(kFlightCsvHeader);
  csv += '\n';
  for (const FlightSample& sample : samples) csv += FlightCsvRow(sample) + '\n';
  return csv;
}

}  // namespace ornix
