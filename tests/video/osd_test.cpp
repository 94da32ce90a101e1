/*
 * Checks the on-screen display: the three text lines built from flight values, the panel size and
 * placement from a measured font, and the settings file written and then read line by line through
 * a callback, where the first bad number ends the read.
 */
#include "video/osd.h"

#include <gtest/gtest.h>

#include <vector>

namespace ornix {
namespace {

// One input row for FormatOsdLines and the three lines it must produce; the third is empty when
// control is false.
struct LinesCase {
  int heading, altitude, vx, vy, battery, wifi;
  bool control;
  uint32_t elapsedMs;
  const char* first;
  const char* second;
  const char* third;
};

TEST(OsdLines, FormatLikeCPrintfPrecisionAndWidth) {
  // Heading, altitude, battery and WiFi are zero padded to three digits and the velocities to two,
  // with a minus sign or a space before; wider values are never cut, as 1234 and -100 show.
  const LinesCase cases[] = {
      {7, 2, -3, 12, 85, 100, false, 0, "HDG  007 | ALT 002 | Vx -03 | Vy  12   ", "BAT  085 | WiFi  100",
       ""},
      {0, 0, 0, 0, 0, 0, true, 125'000, "HDG  000 | ALT 000 | Vx  00 | Vy  00   ", "BAT  000 | WiFi  000",
       "Time:  02: 05"},
      // Minutes keep counting past the hour; a partial second is cut off.
      {359, 1234, -100, 5, 100, 7, true, 3'725'999, "HDG  359 | ALT 1234 | Vx -100 | Vy  05   ",
       "BAT  100 | WiFi  007", "Time:  62: 05"},
      {-7, -2, 0, 0, -1, 0, true, 999, "HDG -007 | ALT -002 | Vx  00 | Vy  00   ", "BAT -001 | WiFi  000",
       "Time:  00: 00"},
  };
  for (const LinesCase& c : cases) {
    const OsdLines lines =
        FormatOsdLines(c.heading, c.altitude, c.vx, c.vy, c.battery, c.wifi, c.control, c.elapsedMs);
    EXPECT_EQ(lines.first, c.first);
    EXPECT_EQ(lines.second, c.second);
    // For 125000 ms the third line shows 125 s, that is 2 minutes and 5 seconds, printed as 02:
    // 05.
    EXPECT_EQ(lines.third, c.third);
  }
}

TEST(OsdLines, AnAlertFollowsTheBatteryAndFitsTheMeasuredWidth) {
  const OsdLines lines = FormatOsdLines(0, 1, 0, 0, 15, 80, false, 0, kOsdLowBattery);
  EXPECT_EQ(lines.second, "BAT  015 | WiFi  080  LOW BATTERY");
  EXPECT_LE(lines.second.size(), kOsdSampleLine.size()) << "the panel is measured with the first line";
}

TEST(OsdLayout, PanelIsSampleWidthPlusTenByThreeLinesOfA1280x720Picture) {
  // LayOutOsd(34, 433) gives a width of 433 + 10 = 443 and a height of 102, three times 34, each
  // normalised by 1280 and 720.
  const OsdLayout layout = LayOutOsd(34, 433);
  EXPECT_EQ(layout.bitmapWidth, 443);
  EXPECT_EQ(layout.bitmapHeight, 102);
  EXPECT_FLOAT_EQ(layout.widthNorm, 443.0f / 1280);
  EXPECT_FLOAT_EQ(layout.heightNorm, 102.0f / 720);

  const OsdRect corner = OsdDestination(layout, 0, 0);
  EXPECT_EQ(corner, (OsdRect{0, 0, 443.0f / 1280, 102.0f / 720}));
  // Offsets are percentages of the picture; 100 puts the panel just past its edge.
  const OsdRect pushed = OsdDestination(layout, 100, 50);
  EXPECT_FLOAT_EQ(pushed.left, 1.0f);
  EXPECT_FLOAT_EQ(pushed.top, 0.5f);
  EXPECT_FLOAT_EQ(pushed.right, 1.0f + 443.0f / 1280);
}

// Collects every setting line the reader hands to the callback; the reader's optional result is an
// error message, copied out only when error is given.
std::vector<OsdSettingLine> ReadAll(std::string_view text, std::optional<std::string>* error = nullptr) {
  std::vector<OsdSettingLine> read;
  const auto result = ReadOsdSettingsText(text, [&](const OsdSettingLine& line) { read.push_back(line); });
  if (error) *error = result;
  return read;
}

TEST(OsdSettingsFile, WrittenTextReadsBackToTheSameSettings) {
  const OsdSettings saved{true, 42, 85, 12, 100};
  const std::string text = WriteOsdSettingsText(saved);
  EXPECT_EQ(text, "Show=1\r\nFontSize=42\r\nTransparency=85\r\nXOffset=12\r\nYOffset=100\r\n");

  OsdSettings loaded;
  // Applying the lines in order lets a later line for the same key overwrite an earlier one.
  for (const OsdSettingLine& line : ReadAll(text)) {
    switch (line.key) {
      case OsdKey::Show:
        loaded.show = line.show;
        break;
      case OsdKey::FontSize:
        loaded.fontSize = line.value;
        break;
      case OsdKey::Transparency:
        loaded.transparency = line.value;
        break;
      case OsdKey::XOffset:
        loaded.xOffset = line.value;
        break;
      case OsdKey::YOffset:
        loaded.yOffset = line.value;
        break;
    }
  }
  EXPECT_EQ(WriteOsdSettingsText(loaded), text);
}

TEST(OsdSettingsFile, KeysAreCaseSensitivePrefixesAndValuesAreTrimmed) {
  const auto read = ReadAll(
      "Show=yes\n"
      "show=1\n"        // wrong case: ignored
      " FontSize=50\n"  // not at the first character: ignored
      "FontSize=\t 44 \r\n"
      "Transparency=+7\n"
      "XOffset=-3\n"
      "Comment\n"
      "YOffset=9\n"
      "YOffset=10");  // the last one given wins, even without a final line break
  // Six lines pass: the wrong-case key, the indented key and Comment are dropped, and both YOffset
  // lines are kept, so last-wins is up to the caller.
  ASSERT_EQ(read.size(), 6u);
  EXPECT_EQ(read[0].key, OsdKey::Show);
  EXPECT_FALSE(read[0].show) << "only exactly 1 switches the panel on";
  EXPECT_EQ(read[1].key, OsdKey::FontSize);
  EXPECT_EQ(read[1].value, 44);
  EXPECT_EQ(read[2].value, 7);
  EXPECT_EQ(read[3].value, -3);
  EXPECT_EQ(read[5].key, OsdKey::YOffset);
  EXPECT_EQ(read[5].value, 10);
  EXPECT_TRUE(ReadAll("Show=1\r\n").at(0).show);
}

TEST(OsdSettingsFile, MalformedNumberStopsReadingWithAMessage) {
  // An empty value, trailing letters, a decimal, an eleven-digit value and a doubled sign all
  // fail, while the two lines before the bad one are still delivered.
  for (const char* bad : {"abc", "", "12x", "1.5", "99999999999", "+-4"}) {
    std::optional<std::string> error;
    const auto read =
        ReadAll(std::string("Show=1\nFontSize=40\nTransparency=") + bad + "\nXOffset=5\n", &error);
    ASSERT_TRUE(error) << bad;
    EXPECT_EQ(*error, std::string("'") + bad + "' is not a valid integer value");
    EXPECT_EQ(read.size(), 2u) << "lines after the bad one are not read";
  }
}

}  // namespace
}  // namespace ornix
