// The command channel's numbering through its seam: what it hands to the command socket.
#include <gtest/gtest.h>

#include "link/at_channel.h"
#include "support/fake_clock.h"
#include "support/fake_link.h"

namespace ornix {
namespace {

using testing::RecordingDatagramSender;
using testing::SentDatagrams;

// Each Sends builds a channel whose command socket records every datagram into `sent`. Members are
// built in declaration order, so the clock and log exist before the channel that takes the log.
struct Sends {
  testing::FakeClock clock;
  DebugLog log{clock, NumberFormat{}};
  SentDatagrams sent;
  AtChannel channel{log};
  Sends() { channel.CmdSocket = std::make_unique<RecordingDatagramSender>(sent); }
};

TEST(AtChannelCore, NumbersEveryPlaceholderAndEndsEachLine) {
  struct Case {
    const char* commandTemplate;
    uint32_t seq;
    const char* line;
  };
  const Case cases[] = {
      {"AT*FTRIM=#", 1, "AT*FTRIM=1\r"},
      {"AT*X=#,#", 41, "AT*X=41,41\r"},
      {"AT*COMWDG=1", 7, "AT*COMWDG=1\r"},
      {"AT*REF=#,290717696", 4294967295u, "AT*REF=4294967295,290717696\r"},
  };
  for (const Case& c : cases) {
    // A fresh Sends per case keeps the recorded texts down to that case's one datagram.
    Sends s;
    s.channel.CmdSeq = c.seq;
    s.channel.SendCmd(c.commandTemplate);
    EXPECT_EQ(s.sent.texts, std::vector<std::string>{c.line}) << c.commandTemplate;
    // In the last case 4294967295 + 1 in uint32_t is 0, so the expected counter wraps along with
    // the channel's.
    EXPECT_EQ(s.channel.CmdSeq, c.seq + 1) << "the counter advances once per send, wrapping at 2^32";
  }
}

TEST(AtChannelCore, AConfigurationSendNumbersItsIdentifierLineThenTheCommandInOneDatagram) {
  Sends s;
  s.channel.CmdSeq = 7;
  // From 7, the identifier line takes 7 and the command takes 8. Both lines go out in one
  // datagram, which leaves the counter at 9.
  s.channel.SendConfigCmd("AT*CTRL=#,5,0");
  EXPECT_EQ(s.sent.texts, std::vector<std::string>{"AT*CONFIG_IDS=7,\"b2989bb7\",\"c2119cb0\",\"d7193eb9\"\r"
                                                   "AT*CTRL=8,5,0\r"});
  EXPECT_EQ(s.channel.CmdSeq, 9u);
}

TEST(AtChannelCore, WithoutACommandSocketAPlainSendKeepsItsNumber) {
  Sends s;
  // Resetting the pointer leaves the channel with no command socket at all, not an unconnected
  // one.
  s.channel.CmdSocket.reset();
  s.channel.SendCmd("AT*FTRIM=#");
  EXPECT_EQ(s.channel.CmdSeq, 1u);
  s.channel.SendConfigCmd("AT*CTRL=#,5,0");
  EXPECT_EQ(s.channel.CmdSeq, 2u) << "the identifier line's number is taken, the command's is kept";
  EXPECT_TRUE(s.sent.texts.empty());
}

}  // namespace
}  // namespace ornix
