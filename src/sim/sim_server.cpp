/*
 * Runs the simulated drone as one single-threaded poll loop over a UDP command socket, a UDP
 * telemetry socket and TCP listeners for configuration and video. Each ServeOnce pass first
 * handles a due restart, due TCP resets and due telemetry, then waits in poll until the next
 * deadline and serves what arrived. Commands go to `core_`, which holds the flight state and
 * supplies telemetry and configuration dumps. Telemetry goes only to the last address that sent a
 * datagram to the telemetry port. Open must succeed before Run, and Reboot closes everything and
 * calls Open again.
 */
#include "sim/sim_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ornix::sim {
namespace {

// Wait between later reopen attempts after a restart; the first wait is kRebootMs.
constexpr uint64_t kReopenRetryMs = 500;

// True only when poll reports input before the timeout; a timeout or a poll error gives false.
bool Readable(int fd, int timeoutMs) {
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, timeoutMs) > 0 && (entry.revents & POLLIN);
}

}  // namespace

SimServer::SimServer(const SimOptions& options, const FaultPlan& faults, SimTrace& trace,
                     std::chrono::steady_clock::time_point start, VideoStreamer& video)
    : options_(options),
      faults_(faults),
      trace_(trace),
      start_(start),
      core_(faults, trace, options.seed),
      video_(video) {}

SimServer::~SimServer() { CloseAll(); }

// Milliseconds on the steady clock since `start_`, the base of every deadline and trace time;
// wall-clock changes do not move it.
uint64_t SimServer::NowMs() const {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
          .count());
}

// Each socket is opened only when the one before it was, so `error` holds the first failure's
// message.
bool SimServer::Open(std::string* error) {
  commandFd_ = BindUdp(options_.address, kCommandPort, error);
  if (commandFd_ >= 0) {
    const int on = 1;
    ::setsockopt(commandFd_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
  }
  if (commandFd_ >= 0) navdataFd_ = BindUdp(options_.address, kNavdataPort, error);
  if (navdataFd_ >= 0) configListenFd_ = ListenTcp(options_.address, kConfigPort, error);
  if (configListenFd_ >= 0) videoListenFd_ = ListenTcp(options_.address, kVideoPort, error);
  if (videoListenFd_ < 0) {
    CloseAll();
    return false;
  }
  // The telemetry schedule starts from now, so a reopen after a restart sends no backlog.
  nextTelemetryMs_ = static_cast<double>(NowMs());
  return true;
}

void SimServer::CloseAll() {
  configPeers_.CloseAll();
  for (int* fd : {&commandFd_, &navdataFd_, &configListenFd_, &videoListenFd_}) CloseFd(*fd);
  // Telemetry stops until a new wake-up datagram names a receiver.
  haveTarget_ = false;
}

void SimServer::Run(int stopFd) {
  trace_.Write(NowMs(), TraceRecord(0, "start").Text("address", options_.address));
  bool stop = false;
  while (!stop) ServeOnce(stopFd, &stop);
  CloseAll();
  trace_.Write(NowMs(), TraceRecord(0, "stop"));
}

// Wakes at the earliest deadline: at now = 1000 with telemetry due at 1030.4, ceil gives 31 ms. A
// passed deadline gives 0, and the wait never exceeds one second.
int SimServer::PollTimeoutMs(uint64_t now) const {
  double wake = nextTelemetryMs_;
  if (nextRestart_ < faults_.restartsAt.size())
    wake = std::min(wake, double(faults_.restartsAt[nextRestart_]));
  if (nextTcpReset_ < faults_.tcpResetsAt.size())
    wake = std::min(wake, double(faults_.tcpResetsAt[nextTcpReset_]));
  if (endlessSinceMs_) wake = std::min(wake, double(now + kEndlessDumpPeriodMs));
  return std::clamp(static_cast<int>(std::ceil(wake - static_cast<double>(now))), 0, 1000);
}

void SimServer::ServeOnce(int stopFd, bool* stop) {
  uint64_t now = NowMs();
  // A due restart replaces the rest of this pass.
  if (nextRestart_ < faults_.restartsAt.size() && now >= faults_.restartsAt[nextRestart_]) {
    ++nextRestart_;
    return Reboot(stopFd, stop);
  }
  RunDueFaults(now);
  if (static_cast<double>(now) >= nextTelemetryMs_) {
    SendTelemetry(now);
    // The next deadline follows the previous one, not now: with a period of 5, deadline 100 served
    // at 103 gives 105; served at 112, 105 is already past, so 117.
    nextTelemetryMs_ += kTelemetryPeriodMs;
    // After a stall, carry on at the normal rate instead of sending a burst.
    if (nextTelemetryMs_ < static_cast<double>(now))
      nextTelemetryMs_ = static_cast<double>(now) + kTelemetryPeriodMs;
  }

  // Indexes 0..4 are read below; the configuration peers' entries follow and are handed back to
  // Service.
  std::vector<pollfd> entries = {{stopFd, POLLIN, 0},
                                 {commandFd_, POLLIN, 0},
                                 {navdataFd_, POLLIN, 0},
                                 {configListenFd_, POLLIN, 0},
                                 {videoListenFd_, POLLIN, 0}};
  configPeers_.AppendPollEntries(entries);
  // An interrupted poll just leads to another pass; any other poll error stops the server.
  if (::poll(entries.data(), entries.size(), PollTimeoutMs(now)) < 0 && errno != EINTR) {
    *stop = true;
    return;
  }
  // Any event on the stop descriptor, input, error or hangup, stops the loop.
  if (entries[0].revents != 0) {
    *stop = true;
    return;
  }
  // Read again, since poll may have waited up to a second.
  now = NowMs();
  if (entries[1].revents & POLLIN) ReadCommands(now);
  if (entries[2].revents & POLLIN) ReadWakeUps(now);
  if (entries[3].revents & POLLIN) AcceptConfig(now);
  if (entries[4].revents & POLLIN) AcceptVideo(now);
  if (configPeers_.Service(entries) > 0)
    trace_.Write(now, TraceRecord(kConfigPort, "disconnect")
                          .Number("connections", static_cast<int64_t>(configPeers_.size())));
  // Runs after this pass's commands, so a dump requested by one of them goes out in the same pass.
  if (core_.TakeDumpRequest()) SendDump(now);
  if (endlessSinceMs_) ContinueEndlessDump(now);
  video_.SetSnapshot(core_.Snapshot());
}

void SimServer::RunDueFaults(uint64_t now) {
  // Every reset whose time has passed runs in this pass, each traced; listening sockets stay open.
  while (nextTcpReset_ < faults_.tcpResetsAt.size() && now >= faults_.tcpResetsAt[nextTcpReset_]) {
    ++nextTcpReset_;
    trace_.Write(now, TraceRecord(0, "fault")
                          .Text("fault", "tcp-reset-at")
                          .Number("connections", static_cast<int64_t>(configPeers_.size())));
    configPeers_.ResetAll();
    video_.ResetConnections();
  }
}

void SimServer::Reboot(int stopFd, bool* stop) {
  const uint64_t now = NowMs();
  trace_.Write(now, TraceRecord(0, "fault").Text("fault", "restart-at"));
  CloseAll();
  video_.Reboot();
  core_.Reset(now);
  endlessSinceMs_.reset();
  endlessLines_ = 0;
  // A stop request during any wait returns at once with the sockets closed; otherwise reopening is
  // retried until it succeeds, each failure traced.
  uint64_t waitMs = kRebootMs;
  while (true) {
    if (Readable(stopFd, static_cast<int>(waitMs))) {
      *stop = true;
      return;
    }
    std::string error;
    if (Open(&error)) break;
    trace_.Write(NowMs(), TraceRecord(0, "error").Text("reason", error));
    waitMs = kReopenRetryMs;
  }
  trace_.Write(NowMs(), TraceRecord(0, "restarted"));
}

void SimServer::SendTelemetry(uint64_t now) {
  // The core's time still advances without a receiver, so telemetry resumes at the current state.
  if (!haveTarget_) {
    core_.AdvanceTo(now);
    return;
  }
  const auto datagram = core_.NextTelemetry(now);
  // MSG_DONTWAIT drops a datagram the socket cannot take at once instead of blocking the loop.
  if (!datagram) return;
  ::sendto(navdataFd_, datagram->data(), datagram->size(), MSG_DONTWAIT | MSG_NOSIGNAL,
           reinterpret_cast<const sockaddr*>(&target_), sizeof target_);
}

void SimServer::SendDump(uint64_t now) {
  const auto dump = core_.DumpText();
  if (!dump) {
    trace_.Write(now, TraceRecord(kConfigPort, "fault").Text("fault", "config-never"));
    return;
  }
  const size_t connections = configPeers_.QueueToAll(*dump);
  trace_.Write(now, TraceRecord(kConfigPort, "dump")
                        .Number("bytes", static_cast<int64_t>(dump->size()))
                        .Number("connections", static_cast<int64_t>(connections)));
  // The endless dump starts once, with the first dump, and runs until Reboot clears it.
  if (faults_.configEndless && !endlessSinceMs_) {
    trace_.Write(now, TraceRecord(kConfigPort, "fault").Text("fault", "config-endless"));
    endlessSinceMs_ = now;
  }
}

// Lines that look like a dump's, at a steady rate, for as long as the simulator runs.
void SimServer::ContinueEndlessDump(uint64_t now) {
  // 16 characters of prefix, 10 digits, " = ", 10 digits and a newline; the buffer below adds one
  // byte for snprintf's terminator.
  static constexpr size_t kLineBytes = 40;  // "general:endless_0000000001 = 0123456789\n"
  // Lines owed so far, e.g. 2000 ms at 2 bytes per ms gives 4000 bytes, so 100 lines;
  // `endlessLines_` counts lines already queued, so each pass adds only the rest.
  const uint64_t due =
      static_cast<uint64_t>(static_cast<double>(now - *endlessSinceMs_) * kEndlessDumpBytesPerMs) /
      kLineBytes;
  std::string lines;
  char line[kLineBytes + 1];
  for (; endlessLines_ < due; ++endlessLines_) {
    std::snprintf(line, sizeof line, "general:endless_%010llu = 0123456789\n",
                  static_cast<unsigned long long>(endlessLines_ % 10000000000ULL));
    lines += line;
  }
  if (!lines.empty()) configPeers_.QueueToAll(lines);
}

// Drains every queued datagram until recvmsg fails; the buffer is large enough for any UDP
// datagram.
void SimServer::ReadCommands(uint64_t now) {
  char buffer[65536];
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
  while (true) {
    iovec data{buffer, sizeof buffer};
    // Rebuilt for each datagram because recvmsg overwrites the lengths it is given.
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(commandFd_, &message, MSG_DONTWAIT);
    if (n < 0) return;
    core_.HandleCommandDatagram(std::string_view(buffer, static_cast<size_t>(n)), now, ArrivalUs(message));
  }
}

// Clamping keeps the result at zero or more when the wall clock is stepped; no stamp gives
// nullopt. A datagram 3 ms old, read 10 s after start, gives 9,997,000.
std::optional<uint64_t> SimServer::ArrivalUs(msghdr& message) const {
  // The kernel stamps each datagram with the wall clock as it arrives; moved onto the trace's
  // clock, it keeps the gaps between datagrams that the loop read in one go.
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
    timespec stamp{};
    std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
    const auto arrived =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
    const auto age =
        std::max(std::chrono::system_clock::now() - arrived, std::chrono::system_clock::duration(0));
    const auto sinceStart = std::chrono::steady_clock::now() - start_ - age;
    return static_cast<uint64_t>(
        std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::microseconds>(sinceStart).count()));
  }
  return std::nullopt;
}

// The sender of each datagram becomes the telemetry receiver, so the last one read wins; its
// contents only appear as a byte count in the trace.
void SimServer::ReadWakeUps(uint64_t now) {
  char buffer[2048];
  while (true) {
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    const ssize_t n = ::recvfrom(navdataFd_, buffer, sizeof buffer, MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&sender), &length);
    if (n < 0) return;
    target_ = sender;
    haveTarget_ = true;
    trace_.Write(now,
                 TraceRecord(kNavdataPort, "wake-up").Text("from", AddressText(sender)).Number("bytes", n));
  }
}

void SimServer::AcceptConfig(uint64_t now) {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  // Accepts until the queue is empty; `length` is reset each time because accept4 overwrites it.
  for (int fd; (fd = ::accept4(configListenFd_, reinterpret_cast<sockaddr*>(&peer), &length,
                               SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;
       length = sizeof peer) {
    configPeers_.Add(fd);
    trace_.Write(now, TraceRecord(kConfigPort, "connect")
                          .Text("from", AddressText(peer))
                          .Number("connections", static_cast<int64_t>(configPeers_.size())));
  }
}

void SimServer::AcceptVideo(uint64_t now) {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  for (int fd; (fd = ::accept4(videoListenFd_, reinterpret_cast<sockaddr*>(&peer), &length,
                               SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;
       length = sizeof peer) {
    trace_.Write(now, TraceRecord(kVideoPort, "connect").Text("from", AddressText(peer)));
    // The server keeps no copy of the descriptor; the video streamer serves it from here on.
    video_.AddConnection(fd);
  }
}

}  // namespace ornix::sim
