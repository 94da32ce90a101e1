/*
 * Checks ConfigTable's key list and SetConfigValue. SetConfigValue converts one value text by the
 * type of its key's field and stores it, or returns false and leaves the table untouched. Integer
 * fields take decimal text with an optional sign within the 32-bit range. Float fields take either
 * decimal mark. Booleans take TRUE or FALSE in the letter cases shown, or a number. One key is
 * accepted without storing anything.
 */
#include "config/config_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ornix {
namespace {

const NumberFormat kDot{'.', ':'};
const NumberFormat kComma{',', ':'};

TEST(ConfigKeys, ListsTheRecognisedKeysInMatchingOrder) {
  const auto keys = ConfigKeys();
  // The test fixes the count and the positions of the ends, of outdoor, and of bitrate just before
  // max_bitrate.
  ASSERT_EQ(keys.size(), 24u);
  EXPECT_EQ(keys.front(), "altitude_max");
  EXPECT_EQ(keys[2], "control_level");
  EXPECT_EQ(keys[6], "outdoor");
  EXPECT_EQ(keys[20], "bitrate");
  EXPECT_EQ(keys[21], "max_bitrate");
  EXPECT_EQ(keys.back(), "video_on_usb");
}

struct ValueCase {
  const char* key;
  const char* text;
  NumberFormat format;
  bool converts;
  std::function<bool(const ConfigTable&)> holds;  // checked when the text converts
};

TEST(SetConfigValue, ConvertsEachValueByTheTypeOfItsKey) {
  // Out-of-range values, a decimal part, hex, an empty text and a double sign all fail for an int
  // field. codec_fps 286 is stored as 30 and bitrate_ctrl_mode -1 as 255, so these fields keep the
  // low eight bits (286 - 256 = 30). Yet 4294967425 fails, because it is out of 32-bit range
  // before any narrowing.
  const ValueCase cases[] = {
      {"altitude_max", "3000", kDot, true, [](auto& t) { return t.altitude_max == 3000; }},
      {"altitude_min", "-50", kDot, true, [](auto& t) { return t.altitude_min == -50; }},
      {"hovering_range", "+7", kDot, true, [](auto& t) { return t.hovering_range == 7; }},
      {"bitrate", "2147483647", kDot, true, [](auto& t) { return t.bitrate == 2147483647; }},
      {"max_bitrate", "-2147483648", kDot, true, [](auto& t) { return t.max_bitrate == INT32_MIN; }},
      {"bitrate", "2147483648", kDot, false, nullptr},
      {"bitrate", "99999999999999999999", kDot, false, nullptr},
      {"bitrate", "3.5", kDot, false, nullptr},
      {"bitrate", "0x10", kDot, false, nullptr},
      {"bitrate", "", kDot, false, nullptr},
      {"bitrate", "+-1", kDot, false, nullptr},
      {"codec_fps", "30", kDot, true, [](auto& t) { return t.codec_fps == 30; }},
      {"codec_fps", "286", kDot, true, [](auto& t) { return t.codec_fps == 30; }},
      {"video_codec", "129", kDot, true, [](auto& t) { return t.video_codec == 129; }},
      {"bitrate_ctrl_mode", "-1", kDot, true, [](auto& t) { return t.bitrate_ctrl_mode == 255; }},
      {"video_codec", "4294967425", kDot, false, nullptr},
      {"flying_mode", "2", kDot, true, [](auto& t) { return t.flying_mode == 2.0f; }},
      {"flying_mode", "2.0", kDot, false, nullptr},
      {"euler_angle_max", "2.0943952e-01", kComma, true,
       [](auto& t) { return t.euler_angle_max == 0.20943952f; }},
      {"control_vz_max", "0.52", kComma, true, [](auto& t) { return t.control_vz_max == 0.52f; }},
      {"control_yaw", "0,52", kDot, true, [](auto& t) { return t.control_yaw == 0.52f; }},
      {"outdoor_control_yaw", "fast", kDot, false, nullptr},
      {"outdoor", "TRUE", kDot, true, [](auto& t) { return t.outdoor; }},
      {"outdoor", "true", kDot, true, [](auto& t) { return t.outdoor; }},
      {"outdoor", "1", kDot, true, [](auto& t) { return t.outdoor; }},
      {"outdoor", "-3", kDot, true, [](auto& t) { return t.outdoor; }},
      {"outdoor", "0,5", kComma, true, [](auto& t) { return t.outdoor; }},
      {"video_on_usb", "yes", kDot, false, nullptr},
      {"video_on_usb", "TRUEX", kDot, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = '" + c.text + "'");
    ConfigTable table;
    // flying_mode compares as a float but takes only integer text, so "2" converts and "2.0"
    // fails.
    EXPECT_EQ(SetConfigValue(c.key, c.text, table, c.format), c.converts);
    if (c.converts) {
      EXPECT_TRUE(c.holds(table));
    } else {
      // Comparing with a default table makes any partial write show up.
      EXPECT_EQ(table, ConfigTable{}) << "a failed conversion changes nothing";
    }
  }
}

TEST(SetConfigValue, FalseAndZeroClearABoolean) {
  // Zero in any written form clears the field, as does false in any of the shown letter cases; any
  // other number, such as -3 or 0,5, sets it.
  for (const char* text : {"FALSE", "false", "False", "0", "0.0"}) {
    ConfigTable table;
    table.outdoor = true;
    EXPECT_TRUE(SetConfigValue("outdoor", text, table, kDot)) << text;
    EXPECT_FALSE(table.outdoor) << text;
  }
}

TEST(SetConfigValue, ControlLevelIsConsumedWithoutAValueAndUnknownKeysAreRefused) {
  ConfigTable table;
  // control_level returns true yet stores nothing, so a dump line holding it is not an error.
  EXPECT_TRUE(SetConfigValue("control_level", "anything", table, kDot));
  EXPECT_EQ(table, ConfigTable{});
  EXPECT_FALSE(SetConfigValue("navdata_demo", "TRUE", table, kDot));
  // Keys match by exact case, so ALTITUDE_MAX is unknown.
  EXPECT_FALSE(SetConfigValue("ALTITUDE_MAX", "1", table, kDot));
  EXPECT_EQ(table, ConfigTable{});
}

}  // namespace
}  // namespace ornix
