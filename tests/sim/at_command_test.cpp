#include "sim/at_command.h"

#include <gtest/gtest.h>

namespace ornix::sim {
namespace {

TEST(SplitCommandLines, SplitsAtCarriageReturnsAndDropsEmptyLines) {
  EXPECT_EQ(SplitCommandLines("AT*CONFIG_IDS=7,\"a\",\"b\",\"c\"\rAT*CONFIG=8,\"k:x\",\"1\"\r"),
            (std::vector<std::string>{"AT*CONFIG_IDS=7,\"a\",\"b\",\"c\"", "AT*CONFIG=8,\"k:x\",\"1\""}));
  EXPECT_EQ(SplitCommandLines("AT*FTRIM=3"), (std::vector<std::string>{"AT*FTRIM=3"}));
  EXPECT_EQ(SplitCommandLines("\r\r AT*COMWDG=1\r\n\r"), (std::vector<std::string>{"AT*COMWDG=1"}));
  EXPECT_TRUE(SplitCommandLines("").empty());
}

TEST(ParseAtLine, ReadsEveryCommandTheGroundStationSends) {
  struct Case {
    const char* line;
    AtCommandKind kind;
    uint32_t seq;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"AT*REF=12,290718208", AtCommandKind::Ref, 12, {"290718208"}},
      {"AT*PCMD_MAG=5,1,0,-1090519040,0,0,0,0",
       AtCommandKind::PcmdMag,
       5,
       {"1", "0", "-1090519040", "0", "0", "0", "0"}},
      {"AT*FTRIM=9", AtCommandKind::Ftrim, 9, {}},
      {"AT*CONFIG=8,\"control:flight_anim\",\"16,15\"",
       AtCommandKind::Config,
       8,
       {"control:flight_anim", "16,15"}},
      {"AT*CONFIG_IDS=7,\"b2989bb7\",\"c2119cb0\",\"d7193eb9\"",
       AtCommandKind::ConfigIds,
       7,
       {"b2989bb7", "c2119cb0", "d7193eb9"}},
      {"AT*CTRL=4294967295,4,0", AtCommandKind::Ctrl, 4294967295u, {"4", "0"}},
      {"AT*CONFIG=2,\"custom:session_desc\",\"\"", AtCommandKind::Config, 2, {"custom:session_desc", ""}},
  };
  for (const Case& c : cases) {
    const AtParseResult r = ParseAtLine(c.line);
    ASSERT_TRUE(r.command) << c.line << ": " << r.error;
    EXPECT_EQ(r.command->kind, c.kind) << c.line;
    EXPECT_EQ(r.command->seq, c.seq) << c.line;
    EXPECT_EQ(r.command->args, c.args) << c.line;
  }
}

TEST(ParseAtLine, WatchdogCarriesNoNumber) {
  for (const char* line : {"AT*COMWDG=1", "AT*COMWDG"}) {
    const AtParseResult r = ParseAtLine(line);
    ASSERT_TRUE(r.command) << line;
    EXPECT_EQ(r.command->kind, AtCommandKind::ComWdg);
    EXPECT_FALSE(r.command->seq);
  }
}

TEST(ParseAtLine, RejectsMalformedLinesWithAReason) {
  for (const char* line : {
           "REF=1,290718208",                            // no AT* prefix
           "AT*LED=3,1,2,3",                             // a command this drone does not know
           "AT*REF",                                     // no number
           "AT*REF=,290718208",                          // empty number
           "AT*REF=x1,290718208",                        // not a number
           "AT*REF=0,290718208",                         // numbers start at 1
           "AT*REF=4294967296,290718208",                // above 32 bits
           "AT*REF=3",                                   // missing argument
           "AT*REF=3,1,2",                               // one too many
           "AT*REF=3,12ab",                              // not an integer
           "AT*REF=3,4294967296",                        // not a 32-bit word
           "AT*PCMD_MAG=4,1,0,0,0",                      // the short form lacks the magnetometer fields
           "AT*PCMD_MAG=4,1,2143289344,0,0,0,0,0",       // roll is a NaN pattern
           "AT*PCMD_MAG=4,1,2139095040,0,0,0,0,0",       // roll is infinite
           "AT*CONFIG=5,\"general:navdata_demo",         // unterminated quote
           "AT*CONFIG=5,\"a\"b,\"c\"",                   // text after a closing quote
           "AT*CONFIG=5,\"navdata_demo\",\"TRUE\"",      // key without a section
           "AT*CONFIG_IDS=6,\"b2989bb7\",\"c2119cb0\"",  // two identifiers
           "AT*CTRL=7,four,0",
       }) {
    const AtParseResult r = ParseAtLine(line);
    EXPECT_FALSE(r.command) << line;
    EXPECT_FALSE(r.error.empty()) << line;
  }
}

TEST(SequenceGate, TakesHigherNumbersAndOneRestarts) {
  SequenceGate gate;
  EXPECT_TRUE(gate.Accept(5));   // the first number may be anything
  EXPECT_FALSE(gate.Accept(5));  // repeated
  EXPECT_FALSE(gate.Accept(3));  // stale
  EXPECT_TRUE(gate.Accept(9));   // gaps are fine
  EXPECT_TRUE(gate.Accept(1));   // the ground station started over
  EXPECT_TRUE(gate.Accept(1));   // 1 always restarts, even twice in a row
  EXPECT_TRUE(gate.Accept(2));
  EXPECT_EQ(gate.last(), 2u);
  EXPECT_TRUE(gate.Accept(4294967295u));
  EXPECT_FALSE(gate.Accept(4294967295u));
}

TEST(DecodeProgressive, ReadsFloatBitPatterns) {
  const AtParseResult r = ParseAtLine("AT*PCMD_MAG=5,1,1056964608,-1090519040,1065353216,-1082130432,0,0");
  ASSERT_TRUE(r.command);
  const auto p = DecodeProgressive(*r.command);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->flag, 1);
  EXPECT_FLOAT_EQ(p->roll, 0.5f);
  EXPECT_FLOAT_EQ(p->pitch, -0.5f);
  EXPECT_FLOAT_EQ(p->gaz, 1.0f);
  EXPECT_FLOAT_EQ(p->yaw, -1.0f);
}

}  // namespace
}  // namespace ornix::sim
