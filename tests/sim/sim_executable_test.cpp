// ornix-sim as a program: exit statuses and a clean stop on signals.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "sim/sim_sockets.h"
#include "support/wait_until.h"

extern char** environ;

namespace ornix::sim {
namespace {

const std::string kProgram = std::string(ORNIX_BINARY_DIR) + "/src/sim/ornix-sim";

pid_t Spawn(std::vector<std::string> args) {
  args.insert(args.begin(), kProgram);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int ExitStatus(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// True once the program listens on the configuration port of `address`. Connecting, unlike a
// probing bind, cannot take a port from the program while it starts.
bool Listening(const std::string& address) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(5559);
  ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
  return testing::WaitUntil([&] {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return connected;
  });
}

TEST(OrnixSimProgram, HelpAndBadOptions) {
  EXPECT_EQ(ExitStatus(Spawn({"--help"})), 0);
  EXPECT_EQ(ExitStatus(Spawn({"--bogus"})), 2);
  EXPECT_EQ(ExitStatus(Spawn({"--fault", "smoke"})), 2);
  EXPECT_EQ(ExitStatus(Spawn({"--address", "127.0.5.50", "--trace", "/nonexistent-dir/trace.jsonl"})), 2);
}

TEST(OrnixSimProgram, StopsCleanlyOnSignalsAndRefusesATakenAddress) {
  for (int signal : {SIGTERM, SIGINT}) {
    const pid_t pid = Spawn({"--address", "127.0.5.51"});
    ASSERT_TRUE(Listening("127.0.5.51"));
    EXPECT_EQ(ExitStatus(Spawn({"--address", "127.0.5.51"})), 2);  // address in use
    ::kill(pid, signal);
    EXPECT_EQ(ExitStatus(pid), 0) << "signal " << signal;
  }
}

TEST(TcpPeers, WritesInPiecesOfAtMost1460Bytes) {
  int pair[2];
  // A packet socket keeps the boundaries of each write, so the pieces can be seen.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
  TcpPeers peers;
  peers.Add(pair[0]);
  const std::string text(5000, 'x');
  EXPECT_EQ(peers.QueueToAll(text), 1u);
  std::vector<size_t> pieces;
  char buffer[8192];
  for (ssize_t n; (n = ::recv(pair[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) pieces.push_back(n);
  EXPECT_EQ(pieces, (std::vector<size_t>{1460, 1460, 1460, 620}));
  ::close(pair[1]);
}

}  // namespace
}  // namespace ornix::sim
