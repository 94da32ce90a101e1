/*
 * Holds the flight settings window's four trackbars as a constant table, each pairing a shown
 * value read from the ConfigTable with a rule that writes a trackbar position back into it. The
 * euler angle, vertical speed and yaw limits each have an active field plus indoor and outdoor
 * copies, reached through member pointers. StoreLimit keeps the active field and the current set's
 * copy equal, and ChooseFlightSet copies the chosen set into the active fields.
 * FlightSettingsScript turns the table into the command pairs that OK sends.
 */
#include "config/flight_settings.h"

#include <algorithm>
#include <array>

#include "config/settings_commands.h"

namespace ornix {
namespace {

// The three limits that follow the indoor or outdoor choice.
struct LimitSet {
  // The field that is shown and sent; `indoor` and `outdoor` keep each set's value while the other
  // set is active.
  float ConfigTable::*field;
  float ConfigTable::*indoor;
  float ConfigTable::*outdoor;
};
constexpr LimitSet kEulerAngle{&ConfigTable::euler_angle_max, &ConfigTable::indoor_euler_angle_max,
                               &ConfigTable::outdoor_euler_angle_max};
constexpr LimitSet kVerticalSpeed{&ConfigTable::control_vz_max, &ConfigTable::indoor_control_vz_max,
                                  &ConfigTable::outdoor_control_vz_max};
constexpr LimitSet kYaw{&ConfigTable::control_yaw, &ConfigTable::indoor_control_yaw,
                        &ConfigTable::outdoor_control_yaw};

// Takes the set by reference as a template argument, so every lambda below keeps its stateless
// function-pointer form.
template <const LimitSet& set>
void StoreLimit(float value, bool outdoor, ConfigTable& table) {
  table.*set.field = value;
  // Writing the current set's copy too means a later switch back to this set restores the value
  // just chosen.
  table.*(outdoor ? set.outdoor : set.indoor) = value;
}

// Positions hold the shown value times 100. Altitude example: 1.5 m shows as 1500 / 1000, is set
// at position 150, and stores 150 * 10 = 1500 mm.
constexpr std::array kTrackbars = {
    FlightTrackbar{
        "TIaltitude_max", 0.5f, 100.0f,
        [](const ConfigTable& t) { return static_cast<float>(t.altitude_max) / 1000; },
        [](int position, bool, ConfigTable& t) { t.altitude_max = position * 10; }},  // millimetres
    FlightTrackbar{"TFeuler_angle_max", 0.0f, 0.52f, [](const ConfigTable& t) { return t.euler_angle_max; },
                   [](int position, bool outdoor, ConfigTable& t) {
                     // Position 52 stores 0.52 radians.
                     StoreLimit<kEulerAngle>(static_cast<float>(position) / 100, outdoor, t);
                   }},
    FlightTrackbar{"TFcontrol_vz_max", 0.2f, 2.0f,
                   [](const ConfigTable& t) { return t.control_vz_max / 1000; },
                   [](int position, bool outdoor, ConfigTable& t) {  // millimetres per second
                     // Position 150 is 1.5 m/s and stores 150 * 1000 / 100 = 1500 mm/s.
                     StoreLimit<kVerticalSpeed>(static_cast<float>(position) * 1000 / 100, outdoor, t);
                   }},
    FlightTrackbar{"TFcontrol_yaw", 0.7f, 6.11f, [](const ConfigTable& t) { return t.control_yaw; },
                   [](int position, bool outdoor, ConfigTable& t) {
                     // Position 70 stores 0.7, as the yaw's shown value is the field itself.
                     StoreLimit<kYaw>(static_cast<float>(position) / 100, outdoor, t);
                   }},
};

}  // namespace

std::span<const FlightTrackbar> FlightTrackbars() { return kTrackbars; }

// Linear search by component name; an unknown name gives nullptr.
const FlightTrackbar* FindFlightTrackbar(std::string_view name) {
  const auto found = std::find_if(kTrackbars.begin(), kTrackbars.end(),
                                  [name](const FlightTrackbar& t) { return t.name == name; });
  return found == kTrackbars.end() ? nullptr : &*found;
}

void ChooseFlightSet(bool outdoor, ConfigTable& table) {
  table.outdoor = outdoor;
  // Outdoor example: euler_angle_max takes outdoor_euler_angle_max, and likewise for the other
  // two; altitude_max has no sets and is left as it is.
  for (const LimitSet& set : {kEulerAngle, kVerticalSpeed, kYaw})
    table.*set.field = table.*(outdoor ? set.outdoor : set.indoor);
}

CommandScript FlightSettingsScript(const ConfigTable& table, const NumberFormat& format,
                                   std::function<void()> reread) {
  // Captures `format` by reference, so it is used only while this function runs.
  const auto decimal = [&format](float value) { return SettingNumber(value, format); };
  CommandScript script;
  AddSetting(script, "control:outdoor", SettingFlag(table.outdoor), kSettingGapMs);
  // Altitude goes out through std::to_string, while the three limits below go through
  // SettingNumber with two decimals.
  AddSetting(script, "control:altitude_max", std::to_string(table.altitude_max), kSettingGapMs);
  AddSetting(script, "control:euler_angle_max", decimal(table.euler_angle_max), kSettingGapMs);
  AddSetting(script, "control:control_vz_max", decimal(table.control_vz_max), kSettingGapMs);
  AddSetting(script, "control:control_yaw", decimal(table.control_yaw), kSettingGapMs);
  // control_level is always sent as "0", with no wait before the next pair.
  AddSetting(script, "control:control_level", "0", 0);
  AddSetting(script, "control:flight_without_shell", SettingFlag(table.flight_without_shell), kSettingGapMs);
  // The reread runs only after all fourteen commands.
  script.AddAction(std::move(reread));
  return script;
}

}  // namespace ornix
