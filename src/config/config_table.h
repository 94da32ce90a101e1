#pragma once
// The drone configuration values the program understands, named by the drone's own keys, and how
// one value text of the drone's configuration dump is stored into them.

#include <cstdint>
#include <span>
#include <string_view>

#include "base/number_format.h"

namespace ornix {

// All zero until the first configuration dump has been read.
struct ConfigTable {
  int32_t altitude_max = 0;   // millimetres
  int32_t altitude_min = 0;   // millimetres
  float euler_angle_max = 0;  // radians
  float control_vz_max = 0;   // millimetres per second
  float control_yaw = 0;      // radians per second
  bool outdoor = false;
  bool flight_without_shell = false;
  bool autonomous_flight = false;
  bool manual_trim = false;
  float indoor_euler_angle_max = 0;
  float indoor_control_vz_max = 0;
  float indoor_control_yaw = 0;
  float outdoor_euler_angle_max = 0;
  float outdoor_control_vz_max = 0;
  float outdoor_control_yaw = 0;
  float flying_mode = 0;
  int32_t hovering_range = 0;
  uint8_t codec_fps = 0;  // frames per second
  bool video_on_usb = false;
  uint8_t video_codec = 0;  // the drone's codec number
  int32_t bitrate = 0;
  int32_t max_bitrate = 0;
  uint8_t bitrate_ctrl_mode = 0;

  bool operator==(const ConfigTable&) const = default;
};

// The keys read from a dump, in the order a line is matched against them. `control_level` is
// recognised so that its line is consumed, but the program keeps no value for it.
std::span<const std::string_view> ConfigKeys();

// Stores `valueText` under `key`, converted by the key's type: integers as decimal text (a value
// outside 32 bits does not convert), `codec_fps`, `video_codec` and `bitrate_ctrl_mode` keeping
// the low 8 bits, floats with either decimal mark, `flying_mode` as an integer, booleans as
// TRUE/FALSE in any case or a number (0 is false). Returns false, changing nothing, when the
// text does not convert or the key is not one of ConfigKeys().
bool SetConfigValue(std::string_view key, std::string_view valueText, ConfigTable& table,
                    const NumberFormat& numberFormat);

}  // namespace ornix
