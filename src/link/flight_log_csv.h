#pragma once
// A flight's telemetry as CSV, for spreadsheets and scripts: a header row naming each column with
// its unit, then one row per telemetry sample, in SI units (angles in degrees) with "." as the
// decimal separator whatever the locale.

#include <string>
#include <string_view>
#include <vector>

#include "link/flight_log.h"

namespace ornix {

inline constexpr std::string_view kFlightCsvHeader =
    "time_ms,state,battery_percent,altitude_m,pitch_deg,roll_deg,yaw_deg,vx_m_s,vy_m_s,vz_m_s,heading_deg";

// One row: the milliseconds since the log's start, the state word in hexadecimal ("0x0f8004f5"),
// then the figures in the header's units, each to the precision the log keeps.
std::string FlightCsvRow(const FlightSample& sample);

// The header and a row per sample, each line ended by "\n".
std::string FlightSamplesCsv(const std::vector<FlightSample>& samples);

}  // namespace ornix
