/*
 * Tests the parsing of the drone's configuration dump and the accumulator that gathers the dump
 * from chunks. ParseConfigDump splits the text at line feeds and lists each complete line as
 * received. It stores the values of recognised keys into a ConfigTable and stops at the first
 * value that will not convert. ConfigTextAccumulator collects chunks, says when enough has arrived
 * to parse, bounds the total and picks what to log. DescribeConfigError turns a failed line into a
 * message with the raw value escaped.
 */
#include "config/config_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace ornix {
namespace {

const NumberFormat kDot{'.', ':'};
const NumberFormat kComma{',', ':'};

// A whole dump in the drone's format, a little longer than the 3000 characters that make it usable.
std::string ReadDump() {
  // Read in binary so the line ends reach the parser unchanged; an unreadable file gives an empty
  // text and fails the size check.
  std::ifstream in(std::string(ORNIX_CONFIG_TEST_DIR) + "/config_dump.txt", std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_GT(text.size(), ConfigTextAccumulator::kUsableLength);
  return text;
}

// What the dump above holds for the keys the program reads.
ConfigTable ExpectedTable() {
  ConfigTable t;
  t.altitude_max = 3000;
  t.altitude_min = 50;
  t.euler_angle_max = 0.20943952f;
  t.control_vz_max = 700.0f;
  t.control_yaw = 1.7453293f;
  t.indoor_euler_angle_max = 0.20943952f;
  t.indoor_control_vz_max = 700.0f;
  t.indoor_control_yaw = 1.7453293f;
  t.outdoor_euler_angle_max = 0.34906584f;
  t.outdoor_control_vz_max = 1000.0f;
  t.outdoor_control_yaw = 3.4906585f;
  t.hovering_range = 1000;
  t.codec_fps = 30;
  t.video_on_usb = true;
  t.video_codec = 129;
  t.bitrate = 1000;
  t.max_bitrate = 4000;
  return t;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes past the inserted text: replacing "\n" by "\r\n" and then searching from at
  // + 1 would find the same "\n" again and never end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The whole-word match matters here: `outdoor` must not take the value of
// `outdoor_euler_angle_max` (a number, so it would turn true) nor `bitrate` that of `max_bitrate`.
TEST(ParseConfigDump, ReadsARealisticDumpWhateverTheDecimalMark) {
  const std::string text = ReadDump();
  // The same text gives the same table under both formats, so the dump's dot numbers parse
  // whatever the user's mark.
  for (const NumberFormat& format : {kDot, kComma}) {
    ConfigTable table;
    const ConfigDump dump = ParseConfigDump(text, table, format);
    EXPECT_FALSE(dump.error);
    ASSERT_EQ(dump.lines.size(), 102u);
    EXPECT_EQ(dump.lines.front(), "general:config_version = 1");
    EXPECT_EQ(dump.lines[40], "control:control_level = 0");
    EXPECT_EQ(dump.lines.back(), "profile:session_name = Default session settings");
    EXPECT_EQ(table, ExpectedTable());
  }
}

TEST(ParseConfigDump, ToleratesCarriageReturnsAndKeepsLinesAsReceived) {
  ConfigTable table;
  const ConfigDump dump = ParseConfigDump(ReplaceAll(ReadDump(), "\n", "\r\n"), table, kDot);
  EXPECT_FALSE(dump.error);
  ASSERT_EQ(dump.lines.size(), 102u);
  // Lines keep their CR; only the values are trimmed, so the table still matches.
  EXPECT_EQ(dump.lines.front(), "general:config_version = 1\r");
  EXPECT_EQ(table, ExpectedTable());
}

TEST(ParseConfigDump, ATrailingLineWaitsForItsLineFeed) {
  ConfigTable table;
  std::string text = "control:altitude_max = 3000\ncontrol:altitude_min = 50";
  // The last line has no line feed yet, so it is neither listed nor stored until a later parse
  // sees it complete.
  EXPECT_EQ(ParseConfigDump(text, table, kDot).lines.size(), 1u);
  EXPECT_EQ(table.altitude_max, 3000);
  EXPECT_EQ(table.altitude_min, 0);
  text += "\n";
  EXPECT_EQ(ParseConfigDump(text, table, kDot).lines.size(), 2u);
  EXPECT_EQ(table.altitude_min, 50);
}

TEST(ParseConfigDump, ATextStartingWithALineFeedHasNoLines) {
  ConfigTable table;
  // A text that starts with a line feed yields no lines at all, unlike the blank lines skipped
  // between entries in the next test.
  EXPECT_TRUE(ParseConfigDump("\ncontrol:altitude_max = 3000\n", table, kDot).lines.empty());
  EXPECT_TRUE(ParseConfigDump("", table, kDot).lines.empty());
  EXPECT_EQ(table, ConfigTable{});
}

TEST(ParseConfigDump, BlankLinesAreSkippedAndOtherLinesOnlyListed) {
  ConfigTable table;
  const ConfigDump dump = ParseConfigDump(
      "video:bitrate =\t 1200 \n\n\n\nany:codec_fps = 15\nvideo:BITRATE = 5\nno key here\nfoo:video_codec 7 "
      "= 4\n",
      table, kDot);
  // All five non-blank lines are listed, but only a recognised lower-case key, found as a whole
  // word before the first '=', sets a value. BITRATE is ignored, and "video_codec 7 " still names
  // video_codec.
  EXPECT_FALSE(dump.error);
  EXPECT_EQ(dump.lines,
            (std::vector<std::string>{"video:bitrate =\t 1200 ", "any:codec_fps = 15", "video:BITRATE = 5",
                                      "no key here", "foo:video_codec 7 = 4"}));
  EXPECT_EQ(table.bitrate, 1200) << "the value is trimmed of blanks and control characters";
  EXPECT_EQ(table.codec_fps, 15) << "a key is recognised in any section";
  EXPECT_EQ(table.video_codec, 4) << "the value follows the first '='";
}

TEST(ParseConfigDump, AValueThatDoesNotConvertEndsTheParseAtItsLine) {
  struct Case {
    const char* badLine;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"control:altitude_min = fifty", "altitude_min", "fifty"},
      {"control:outdoor = maybe", "outdoor", "maybe"},
      {"control:altitude_min 50", "altitude_min", "control:altitude_min 50"},  // no '=': the whole line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.badLine);
    ConfigTable table;
    const std::string text =
        std::string("control:altitude_max = 3000\n") + c.badLine + "\nvideo:bitrate = 7\n";
    const ConfigDump dump = ParseConfigDump(text, table, kDot);
    ASSERT_TRUE(dump.error);
    // error->line counts from zero, so 1 is the second line.
    EXPECT_EQ(dump.error->line, 1u);
    EXPECT_EQ(dump.error->key, c.key);
    EXPECT_EQ(dump.error->value, c.value);
    // The bad line is still listed and parsing stops there, so video:bitrate is never read.
    EXPECT_EQ(dump.lines, (std::vector<std::string>{"control:altitude_max = 3000", c.badLine}));
    EXPECT_EQ(table.altitude_max, 3000) << "earlier lines keep what they stored";
    EXPECT_EQ(table.bitrate, 0) << "later lines are not read";
    // The message quotes the raw value.
    EXPECT_NE(DescribeConfigError(*dump.error).find(std::string("'") + c.value + "'"), std::string::npos);
  }
}

TEST(ConfigTextAccumulator, ParsesOnlyPast3000CharactersAndThenEveryChunkAgain) {
  ConfigTextAccumulator text;
  text.Append(std::string(2999, 'x'));
  EXPECT_FALSE(text.ReadyToParse());
  text.Append("x");
  EXPECT_EQ(text.Text().size(), 3000u);
  // Readiness needs more than kUsableLength characters: exactly 3000 is not enough, and 3001 is.
  EXPECT_FALSE(text.ReadyToParse());
  text.Append("\n");
  EXPECT_TRUE(text.ReadyToParse());
  // Clear resets both the text and the readiness for the next request.
  text.Clear();
  EXPECT_TRUE(text.Text().empty());
  EXPECT_FALSE(text.ReadyToParse());
}

TEST(ConfigTextAccumulator, TheLastChunkCompletesTheDump) {
  const std::string whole = ReadDump();
  ConfigTextAccumulator text;
  ConfigTable table;
  std::vector<size_t> linesPerParse;
  // Chunks of 650 reach 3250 characters at the fifth Append, the first total past 3000. The last
  // chunk then triggers the parse that sees all 102 lines.
  for (size_t at = 0; at < whole.size(); at += 650) {
    text.Append(std::string_view(whole).substr(at, 650));
    if (text.ReadyToParse()) linesPerParse.push_back(ParseConfigDump(text.Text(), table, kDot).lines.size());
  }
  ASSERT_EQ(linesPerParse.size(), 2u);  // at 3250 characters, then at the end
  EXPECT_LT(linesPerParse[0], 102u);
  EXPECT_EQ(linesPerParse[1], 102u);
  // Every parse rewrites the same fields, so the early partial parse leaves nothing wrong behind.
  EXPECT_EQ(table, ExpectedTable());
}

TEST(ConfigTextAccumulator, AnEndlessDumpStopsAtTheBoundUntilTheNextRequest) {
  using Appended = ConfigTextAccumulator::Appended;
  // 1460 characters per chunk. kept is how many whole chunks fit under kMaxLength, and the loop
  // sends twice the bound so that drops keep coming.
  const std::string chunk = std::string(1459, 'x') + "\n";
  ConfigTextAccumulator text;
  std::vector<Appended> outcomes;
  for (size_t sent = 0; sent < 2 * ConfigTextAccumulator::kMaxLength; sent += chunk.size())
    outcomes.push_back(text.Append(chunk));
  const size_t kept = ConfigTextAccumulator::kMaxLength / chunk.size();
  EXPECT_EQ(text.Text().size(), kept * chunk.size()) << "no chunk is cut; the text stays under the bound";
  ASSERT_GT(outcomes.size(), kept + 1);
  // Each chunk that fits is appended whole. The first one that would pass the bound reports
  // FirstDropped, exactly once, and every later one reports Dropped.
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), Appended::Yes), static_cast<long>(kept));
  EXPECT_EQ(outcomes[kept], Appended::FirstDropped);
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), Appended::FirstDropped), 1);
  EXPECT_EQ(outcomes.back(), Appended::Dropped);

  // A fresh request empties it: the next dump is taken again.
  text.Clear();
  EXPECT_EQ(text.Append("control:altitude_max = 3000\n"), Appended::Yes);
  EXPECT_EQ(text.Text(), "control:altitude_max = 3000\n");
}

TEST(ConfigTextAccumulator, LogsTheWholeTextOfARealDumpAndOnlyTheChunkOfALongOne) {
  ConfigTextAccumulator text;
  text.Append("a\n");
  // While the text is short, LogText returns the text gathered so far, without the chunk passed
  // in.
  EXPECT_EQ(text.LogText("b\n"), "a\n") << "the whole text so far";
  text.Append(std::string(ConfigTextAccumulator::kLoggedWholeLength, 'x'));
  // Once the text has reached kLoggedWholeLength, only the given chunk is returned.
  EXPECT_EQ(text.LogText("tail"), "tail");
}

TEST(DescribeConfigError, ShowsRawBytesEscapedAndCutsAHugeValue) {
  struct Case {
    std::string value;
    std::string shown;
  };
  // Control bytes, DEL, bytes above 0x7F and the backslash itself are shown as \xHH in upper-case
  // hex, so a literal backslash cannot look like an escape. Values longer than 80 characters are
  // cut to 80 followed by "...".
  const Case cases[] = {
      {std::string("12\0\x01\x7f\xff", 6), "12\\x00\\x01\\x7F\\xFF"},
      {"a\tb\x1b[2J", "a\\x09b\\x1B[2J"},
      {"back\\slash", "back\\x5Cslash"},
      {std::string(100, 'z'), std::string(80, 'z') + "..."},
  };
  for (const Case& c : cases) {
    const std::string message = DescribeConfigError({0, "bitrate", c.value});
    EXPECT_EQ(message,
              "'" + c.shown + "' is not a valid value for bitrate (line 1 of the drone configuration)");
  }
}

}  // namespace
}  // namespace ornix
