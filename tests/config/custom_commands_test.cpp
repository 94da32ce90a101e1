/*
 * Covers the helpers behind the custom command list: taking the command out of a typed line,
 * splitting and joining the list text for any line ending, saving and reading the list file with
 * errors that name the path, and the converter that shows one 32-bit pattern both as a float and
 * as an integer. The file tests run inside a temporary folder named after the process id, which
 * SetUp creates and TearDown removes for each test. The other tests call pure functions and share
 * no state.
 */
#include "config/custom_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace ornix {
namespace {

// Only the first character differs between the two formats, so running a case under both checks
// that the decimal mark is honoured.
const NumberFormat kDot{'.', ':'};
const NumberFormat kComma{',', ':'};

TEST(PickCommand, CutsAtTheFirstBlankOrDoubleSlashAndNeedsALeadingA) {
  // Each line is paired with the command expected from it. Leading blanks, tabs and CR are
  // dropped, and the command ends at the first blank or double slash, so the first case keeps its
  // trailing quote. A line that is empty, blank, commented, lowercase or not led by the command
  // yields nullopt.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {R"( AT*CONFIG=#,"control:flight_anim","0,2000"' //ORNIX_ANIM_PHI_M30_DEG)",
       R"(AT*CONFIG=#,"control:flight_anim","0,2000"')"},
      {"AT*FTRIM=#", "AT*FTRIM=#"},
      {"AT*FTRIM=#//trim", "AT*FTRIM=#"},
      {"\tAT*REF=#,290718208\r", "AT*REF=#,290718208"},
      {"AT*LED=#,1 // blink", "AT*LED=#,1"},
      {"//AT*FTRIM=#", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"at*ftrim=#", std::nullopt},
      {"  comment AT*FTRIM=#", std::nullopt},
  };
  // Streaming the line into the failure message shows which case failed.
  for (const auto& [line, expected] : cases) EXPECT_EQ(PickCommand(line), expected) << line;
}

TEST(CommandListFile, ReadsEveryLineEndAndKeepsEmptyLines) {
  // Empty lines and comment lines are list items like any other; parsing drops none of them.
  const std::vector<std::string> items = {"AT*FTRIM=#", "", "// flips", "AT*LED=#,1"};
  // The same four lines are written with CRLF, LF, lone CR and a mix. A final terminator adds no
  // empty item, and the last spelling has none.
  for (const char* bytes :
       {"AT*FTRIM=#\r\n\r\n// flips\r\nAT*LED=#,1\r\n", "AT*FTRIM=#\n\n// flips\nAT*LED=#,1\n",
        "AT*FTRIM=#\r\r// flips\rAT*LED=#,1\r", "AT*FTRIM=#\n\r\n// flips\rAT*LED=#,1"})
    EXPECT_EQ(ParseCommandList(bytes), items) << ::testing::PrintToString(bytes);
  EXPECT_TRUE(ParseCommandList("").empty());
  // A CRLF pair is one line end, but LF followed by CR is two, so each gives an empty line.
  EXPECT_EQ(ParseCommandList("\r\n"), std::vector<std::string>{""});
  EXPECT_EQ(ParseCommandList("\n\r"), (std::vector<std::string>{"", ""}));  // LF, then a lone CR
  EXPECT_EQ(FormatCommandList(items), "AT*FTRIM=#\r\n\r\n// flips\r\nAT*LED=#,1\r\n");
  EXPECT_EQ(ParseCommandList(FormatCommandList(DefaultCustomCommands())), DefaultCustomCommands());
}

struct CommandFileTest : ::testing::Test {
  // The process id keeps concurrent runs of this binary from sharing a folder.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("custom_commands_test-" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(folder); }
  void TearDown() override {
    // One test leaves the folder without write permission, and remove_all could not delete its
    // entries without restoring it first.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(folder);
  }
};

TEST_F(CommandFileTest, SavesAtomicallyAndReadsBack) {
  const std::string path = (folder / "default_commands.txt").string();
  std::string error;
  // The byte \xE9 is not valid UTF-8 on its own; it checks that items are stored as raw bytes.
  ASSERT_TRUE(SaveCommandListFile(path, {"AT*FTRIM=#", "", "8-bit \xE9"}, error)) << error;
  const CommandListFile file = ReadCommandListFile(path);
  EXPECT_EQ(file.error, "");
  EXPECT_EQ(file.items, (std::vector<std::string>{"AT*FTRIM=#", "", "8-bit \xE9"}));
  // Exactly one entry remains, so whatever the save wrote on the way has been renamed or removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);  // no temporary left
}

TEST_F(CommandFileTest, FailuresNameThePathAndTheReason) {
  const std::string missing = (folder / "none.txt").string();
  const CommandListFile file = ReadCommandListFile(missing);
  EXPECT_TRUE(file.items.empty());
  EXPECT_NE(file.error.find(missing), std::string::npos) << file.error;
  // The reason comes from the system's error text for a missing file, next to the path.
  EXPECT_NE(file.error.find("No such file"), std::string::npos) << file.error;

  // A folder opens but cannot be read as a file.
  EXPECT_NE(ReadCommandListFile(folder.string()).error, "");

  const std::string kept = (folder / "kept.txt").string();
  std::string error;
  ASSERT_TRUE(SaveCommandListFile(kept, {"AT*FTRIM=#"}, error));
  // Root ignores directory permissions, so the read-only folder would not make the save fail.
  if (::geteuid() != 0) {  // root writes anywhere
    // Read and execute but no write: existing files stay readable, but no new entry can be created
    // in the folder.
    std::filesystem::permissions(folder,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(SaveCommandListFile(kept, {"lost"}, error));
    EXPECT_NE(error.find(kept), std::string::npos) << error;
    // The failed save leaves the earlier content of kept.txt intact.
    EXPECT_EQ(ReadCommandListFile(kept).items, std::vector<std::string>{"AT*FTRIM=#"});
  }
  // Missing parent folders are not created, and the error quotes the path as given.
  EXPECT_FALSE(SaveCommandListFile((folder / "no" / "such.txt").string(), {"x"}, error));
  EXPECT_NE(error.find("no/such.txt"), std::string::npos) << error;
}

TEST(Converter, FloatAndIntegerShareTheirThirtyTwoBits) {
  EXPECT_EQ(SingleAsInteger(0.5f), 1056964608);
  EXPECT_EQ(SingleAsInteger(1.0f), 1065353216);
  EXPECT_EQ(IntegerAsSingle(-1082130432), -1.0f);
  EXPECT_EQ(IntegerAsSingle(1065353216), 1.0f);
  // Minus zero has only the sign bit set, which as an int32 is its minimum.
  EXPECT_EQ(SingleAsInteger(-0.0f), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(SingleAsInteger(std::numeric_limits<float>::infinity()), 0x7F800000);
}

TEST(Converter, TextRoundTripsKeepEveryNumberIncludingNanInfinitiesAndMinusZero) {
  // Integer -> float text -> integer, as the pilot types into one field and reads the other.
  const int32_t patterns[] = {0,          1,
                              1056964608, -1082130432,
                              0x7F800000, static_cast<int32_t>(0xFF800000),
                              0x7FC00000, std::numeric_limits<int32_t>::min(),
                              1,          0x00800000,
                              0x7F7FFFFF, 0x3EAAAAAB};
  for (const NumberFormat& format : {kDot, kComma}) {
    for (const int32_t bits : patterns) {
      const std::string text = FormatConverterFloat(IntegerAsSingle(bits), format);
      const auto back = ParseConverterFloat(text, format);
      ASSERT_TRUE(back.has_value()) << text;
      EXPECT_EQ(SingleAsInteger(*back), bits) << text;
    }
  }
  EXPECT_EQ(FormatConverterFloat(-1.0f, kDot), "-1");
  EXPECT_EQ(FormatConverterFloat(0.5f, kComma), "0,5");
  EXPECT_EQ(FormatConverterFloat(-0.0f, kDot), "-0");
  EXPECT_EQ(FormatConverterFloat(std::nanf(""), kDot), "NAN");
  EXPECT_EQ(FormatConverterFloat(-std::numeric_limits<float>::infinity(), kDot), "-INF");
  EXPECT_TRUE(std::isnan(*ParseConverterFloat("nan", kDot)));
  EXPECT_EQ(ParseConverterFloat("inf", kDot), std::numeric_limits<float>::infinity());
  // A dot parses under the comma format too.
  EXPECT_EQ(ParseConverterFloat("0.5", kComma), 0.5f);
  // A lone sign is incomplete input and parses to nullopt rather than zero.
  EXPECT_EQ(ParseConverterFloat("-", kDot), std::nullopt);  // while the pilot types
  EXPECT_EQ(ParseConverterInteger(" -1082130432 "), -1082130432);
  // One past the int32 maximum is rejected, not wrapped.
  EXPECT_EQ(ParseConverterInteger("2147483648"), std::nullopt);
  EXPECT_EQ(ParseConverterInteger("12a"), std::nullopt);
}

}  // namespace
}  // namespace ornix
