/*
 * Checks the simulated drone's configuration store through its text dump, its Set writes and its
 * typed reads. Two helpers split a dump into lines and look up one key's value the way a ground
 * station reads it. Each test builds its own default store, so a value set in one case never leaks
 * into the next.
 */
#include "sim/config_store.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

namespace ornix::sim {
namespace {

// getline splits on '\n' only, so a trailing newline yields no empty last line, and any '\r' would
// stay inside the line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value of `key` as a ground station would read it from a dump: the line with ":" + name + " ".
std::string DumpValue(const std::string& dump, const std::string& key) {
  // rfind starting at position 0 can only match at the start, so this is a prefix test. The value
  // is everything after the key plus the three characters " = "; for example, "control:outdoor =
  // FALSE" gives "FALSE".
  for (const std::string& line : Lines(dump))
    if (line.rfind(key + " = ", 0) == 0) return line.substr(key.size() + 3);
  // Returned instead of an empty string, so an absent key cannot pass a check that expects an
  // empty value.
  return "<missing>";
}

TEST(ConfigStore, DumpHasTheDroneLineFormatAndEveryKeyAGroundStationReads) {
  const std::string dump = ConfigStore().Dump();
  EXPECT_GT(dump.size(), 3000u);  // a ground station parses a dump once it passes 3000 characters
  ASSERT_EQ(dump.back(), '\n');
  const auto lines = Lines(dump);
  EXPECT_GE(lines.size(), 140u);
  // Each line must be a lower-case section, a colon, a name made of lower case, digits or
  // underscores, then " = ", then a value with no carriage return or newline.
  const std::regex form(R"([a-z_]+:[a-z0-9_]+ = [^\r\n]*)");
  std::set<std::string> names;
  for (const std::string& line : lines) {
    EXPECT_TRUE(std::regex_match(line, form)) << line;
    // The name is everything before the first space. set::insert reports false in .second for a
    // name already present, which catches a key dumped twice.
    EXPECT_TRUE(names.insert(line.substr(0, line.find(' '))).second) << "twice: " << line;
  }
  for (const char* key : {"control:altitude_max",
                          "control:altitude_min",
                          "control:control_level",
                          "control:euler_angle_max",
                          "control:control_vz_max",
                          "control:control_yaw",
                          "control:outdoor",
                          "control:flight_without_shell",
                          "control:autonomous_flight",
                          "control:manual_trim",
                          "control:indoor_euler_angle_max",
                          "control:indoor_control_vz_max",
                          "control:indoor_control_yaw",
                          "control:outdoor_euler_angle_max",
                          "control:outdoor_control_vz_max",
                          "control:outdoor_control_yaw",
                          "control:flying_mode",
                          "control:hovering_range",
                          "video:codec_fps",
                          "video:video_codec",
                          "video:bitrate",
                          "video:max_bitrate",
                          "video:bitrate_ctrl_mode",
                          "video:video_on_usb",
                          "general:navdata_demo",
                          "general:navdata_options",
                          "custom:session_id",
                          "custom:application_id",
                          "custom:profile_id"})
    EXPECT_EQ(names.count(key), 1u) << key;
  EXPECT_EQ(DumpValue(dump, "control:euler_angle_max"), "2.0943952e-01");
  EXPECT_EQ(DumpValue(dump, "control:altitude_max"), "3000");
  EXPECT_EQ(DumpValue(dump, "control:outdoor"), "FALSE");
}

TEST(ConfigStore, ChangesAppearInTheNextDumpInTheDroneForm) {
  struct Case {
    const char* key;
    const char* sent;
    const char* dumped;
  };
  // Each case pairs the text sent with the text dumped. Floats come back in seven-digit exponent
  // form (0.25 becomes 2.5000000e-01, 1000.00 becomes 1.0000000e+03), booleans in upper case, and
  // integers and text unchanged.
  for (const Case& c :
       {Case{"control:euler_angle_max", "0.25", "2.5000000e-01"},
        Case{"control:control_vz_max", "1000.00", "1.0000000e+03"},
        Case{"control:altitude_max", "5000", "5000"}, Case{"control:outdoor", "TRUE", "TRUE"},
        Case{"control:flight_without_shell", "true", "TRUE"}, Case{"video:video_codec", "131", "131"},
        Case{"control:flight_anim", "16,15", "16,15"}, Case{"custom:session_id", "b2989bb7", "b2989bb7"}}) {
    // A fresh store per case, so each dump reflects only that one Set.
    ConfigStore store;
    EXPECT_EQ(store.Set(c.key, c.sent), ConfigSetResult::Applied) << c.key;
    EXPECT_EQ(DumpValue(store.Dump(), c.key), c.dumped) << c.key;
  }
}

TEST(ConfigStore, RefusesUnknownKeysAndValuesOfTheWrongType) {
  ConfigStore store;
  const std::string before = store.Dump();
  EXPECT_EQ(store.Set("control:no_such_key", "1"), ConfigSetResult::UnknownKey);
  EXPECT_EQ(store.Set("altitude_max", "1"), ConfigSetResult::UnknownKey);  // the section is part of the key
  // Covers a fractional, a non-numeric and a too-large integer, a non-boolean word, a comma
  // decimal, a NaN, an empty float, and a text value with a newline that would break the
  // one-line-per-key dump.
  for (auto [key, value] :
       {std::pair{"control:altitude_max", "3.5"}, std::pair{"control:altitude_max", "high"},
        std::pair{"control:altitude_max", "99999999999"}, std::pair{"control:outdoor", "yes"},
        std::pair{"control:euler_angle_max", "0,25"}, std::pair{"control:euler_angle_max", "nan"},
        std::pair{"control:euler_angle_max", ""}, std::pair{"custom:session_desc", "two\nlines"}})
    EXPECT_EQ(store.Set(key, value), ConfigSetResult::BadValue) << key << " = " << value;
  // Refused writes must leave every line of the dump unchanged.
  EXPECT_EQ(store.Dump(), before);
}

TEST(ConfigStore, TypedReads) {
  ConfigStore store;
  // Typed reads return the same defaults the dump shows, and a Set shows through Boolean at once.
  EXPECT_EQ(store.Integer("control:altitude_max"), 3000);
  EXPECT_NEAR(store.Float("control:control_yaw"), 1.7453293, 1e-7);
  EXPECT_FALSE(store.Boolean("general:navdata_demo"));
  store.Set("general:navdata_demo", "TRUE");
  EXPECT_TRUE(store.Boolean("general:navdata_demo"));
  EXPECT_EQ(store.Text("custom:session_id"), "00000000");
}

}  // namespace
}  // namespace ornix::sim
