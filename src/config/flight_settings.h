#pragma once
// The flight limits as the flight settings window shows them: four trackbars in the units a pilot
// thinks in, the indoor and outdoor sets behind three of them, and the commands that send them.

#include <span>
#include <string>
#include <string_view>

#include "config/command_script.h"
#include "config/config_table.h"

namespace ornix {

struct FlightTrackbar {
  std::string_view name;  // the trackbar's component name
  float minimum;          // in the shown unit
  float maximum;
  // The shown value of the table's field (metres, radians, metres per second).
  float (*shown)(const ConfigTable& table);
  // Writes a trackbar position into the table: the field, and for the three limits that have
  // indoor and outdoor sets, the set that `outdoor` names.
  void (*store)(int position, bool outdoor, ConfigTable& table);
};

// Each trackbar's range is divided by ten ticks.
inline constexpr int kFlightTrackbarTicks = 10;

// `TIaltitude_max`, `TFeuler_angle_max`, `TFcontrol_vz_max`, `TFcontrol_yaw`, top to bottom.
std::span<const FlightTrackbar> FlightTrackbars();
const FlightTrackbar* FindFlightTrackbar(std::string_view name);

// Outdoor flight switched on or off by the pilot: the three limits take the values of the chosen
// set.
void ChooseFlightSet(bool outdoor, ConfigTable& table);

// OK: the outdoor switch, the four limits, `control_level` and the shell switch, each followed by
// "AT*CTRL=#,5,0", with 20 ms after each pair except the one of `control_level`; then `reread`.
CommandScript FlightSettingsScript(const ConfigTable& table, const NumberFormat& format,
                                   std::function<void()> reread);

}  // namespace ornix
