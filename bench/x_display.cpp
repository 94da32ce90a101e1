/*
 * Starts a private Xvfb server on a display number whose socket is not yet taken, and stops it on
 * destruction; name_ is set only once the server's socket appears.
 */
#include "x_display.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "bench_support.h"

namespace ornix::bench {

XDisplay::XDisplay() {
  // Each process starts at its own number, 200 + pid % 300, then steps by 7: pid 1234 tries 234,
  // 241, 248 and so on below 1000.
  for (int number = 200 + getpid() % 300; number < 1000; number += 7) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    if (std::filesystem::exists(socket)) continue;
    const std::string name = ":" + std::to_string(number);
    server_ = Spawn({"Xvfb", name, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (std::filesystem::exists(socket)) name_ = name;
    // Only the first free number is tried; if its socket is not there after 100 waits of 50 ms,
    // name_ stays empty.
    return;
  }
}

XDisplay::~XDisplay() {
  // server_ is still -1 when every number up to 999 was taken.
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  WaitCpuSeconds(server_);
}

}  // namespace ornix::bench
