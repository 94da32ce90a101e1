/*
 * Sends commands through a real UDP socket to a loopback listener on the command port, then checks
 * the received datagrams, the sequence counter and the debug log file. Each test connects to its
 * own loopback address, so the listeners of different tests do not meet on the shared port. Each
 * test also logs to its own file, named from the process id and the test name. SetUp restarts the
 * log with the kLogUdp5556Out flag, and TearDown deletes the file.
 */
#include "link/at_channel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "link/drone_endpoints.h"
#include "link/udp_send_socket.h"
#include "support/fake_clock.h"
#include "support/loopback.h"

namespace ornix {
namespace {

using testing::FakeClock;
using testing::UdpListener;

// A command channel towards a loopback "drone" on its own address, with the log on.
class AtChannelWire : public ::testing::Test {
 protected:
  // An ASSERT inside a void helper returns only from the helper, so a failed connect leaves
  // CmdSocket unset and the test body goes on.
  void Connect(const std::string& address) {
    drone = std::make_unique<UdpListener>(address, DroneEndpoints::kCommandPort);
    auto socket = std::make_unique<TMyUDPSendSocket>(address, DroneEndpoints::kCommandPort);
    ASSERT_TRUE(socket->Connected);
    channel.CmdSocket = std::move(socket);
  }
  std::string LogText() {
    // Reading in binary mode keeps the "\r" that ends every logged command.
    std::ifstream in(logPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // If the log cannot be restarted the test stops here, before any LogText comparison could read a
  // missing file.
  void SetUp() override { ASSERT_TRUE(log.Restart(logPath, kLogUdp5556Out)); }
  void TearDown() override { std::filesystem::remove(logPath); }

  FakeClock clock;
  DebugLog log{clock, NumberFormat{}};
  AtChannel channel{log};
  std::unique_ptr<UdpListener> drone;
  // The current test's name is available while the fixture is being built, so the path can be
  // fixed at member initialisation.
  std::string logPath = (std::filesystem::temp_directory_path() /
                         ("ornix-at-" + std::to_string(::getpid()) + "-" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log"))
                            .string();
};

TEST_F(AtChannelWire, ConfigurationSendThenPlainSendAsInTheWorkedExample) {
  Connect("127.0.2.101");
  channel.CmdSeq = 7;
  channel.SendConfigCmd(R"(AT*CONFIG=#,"general:navdata_demo","TRUE")");
  EXPECT_EQ(drone->Receive(),
            "AT*CONFIG_IDS=7,\"b2989bb7\",\"c2119cb0\",\"d7193eb9\"\r"
            "AT*CONFIG=8,\"general:navdata_demo\",\"TRUE\"\r");
  EXPECT_EQ(channel.CmdSeq, 9u);

  channel.SendCmd("AT*FTRIM=#");
  EXPECT_EQ(drone->Receive(), "AT*FTRIM=9\r");
  EXPECT_EQ(channel.CmdSeq, 10u);

  // Each entry is the whole datagram, with its own trailing "\r", then "\r\n". The fake clock
  // never advances here, so every stamp reads 00:00:00:000.
  EXPECT_EQ(LogText(),
            "00:00:00:000 U5556o : CMD=AT*CONFIG_IDS=7,\"b2989bb7\",\"c2119cb0\",\"d7193eb9\"\r"
            "AT*CONFIG=8,\"general:navdata_demo\",\"TRUE\"\r\r\n"
            "00:00:00:000 U5556o : CMD=AT*FTRIM=9\r\r\n");
}

TEST_F(AtChannelWire, EveryPlaceholderGetsTheSameNumberAndATemplateWithoutOneStillCounts) {
  Connect("127.0.2.102");
  channel.SendCmd("AT*X=#,#");
  channel.SendCmd("AT*COMWDG=1");
  EXPECT_EQ(drone->Receive(), "AT*X=1,1\r");
  EXPECT_EQ(drone->Receive(), "AT*COMWDG=1\r");
  EXPECT_EQ(channel.CmdSeq, 3u);
}

TEST_F(AtChannelWire, WithoutASocketNothingIsSentButTheLineIsLogged) {
  // Connect is never called, so CmdSocket stays null; the log still records each line.
  channel.SendCmd("AT*FTRIM=#");
  EXPECT_EQ(channel.CmdSeq, 1u) << "a dropped plain send keeps its number";
  channel.SendConfigCmd("AT*CTRL=#,5,0");
  EXPECT_EQ(channel.CmdSeq, 2u) << "the identifier line's number is taken before sending";
  EXPECT_EQ(LogText(),
            "00:00:00:000 U5556o : CMD=AT*FTRIM=1\r\r\n"
            "00:00:00:000 U5556o : CMD=AT*CONFIG_IDS=1,\"b2989bb7\",\"c2119cb0\",\"d7193eb9\"\r"
            "AT*CTRL=2,5,0\r\r\n");
}

TEST_F(AtChannelWire, AnUnconnectedSocketCountsAndLogsButSendsNothing) {
  // This listener exists only to show that nothing reaches the address while the socket itself
  // points elsewhere.
  drone = std::make_unique<UdpListener>("127.0.2.103", DroneEndpoints::kCommandPort);
  auto socket = std::make_unique<TMyUDPSendSocket>("not-an-address", DroneEndpoints::kCommandPort);
  ASSERT_FALSE(socket->Connected);
  channel.CmdSocket = std::move(socket);
  channel.SendCmd("AT*FTRIM=#");
  // Unlike a missing socket, an unconnected one still advances the counter from 1 to 2.
  EXPECT_EQ(channel.CmdSeq, 2u);
  // Waits 100 ms for a datagram that must not arrive.
  EXPECT_FALSE(drone->Receive(std::chrono::milliseconds(100)).has_value());
  EXPECT_NE(LogText().find("CMD=AT*FTRIM=1\r"), std::string::npos);
}

}  // namespace
}  // namespace ornix
