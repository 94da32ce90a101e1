/*
 * Drives the link from a periodic tick. Each tick feeds the drone's watchdog and refreshes the
 * Wi-Fi display. Then, according to flags in the shared LinkState, it rebuilds silent sockets,
 * requests the configuration or runs the session start-up. NavdataArrived and ConfigTextArrived
 * advance those flags: the first telemetry opens the configuration socket and marks the start-up
 * pending, the start-up script's final action marks a configuration request pending, and arriving
 * text ends the request. Service merges the next tick with the runner's next script step to tell
 * its caller when to call again.
 */
#include "link/link_supervisor.h"

#include <algorithm>
#include <string>

namespace ornix {
namespace {

// When telemetry has been silent longer than this, counted from lastNavdataTick, the telemetry and
// command sockets are rebuilt.
constexpr uint32_t kTelemetrySilenceMs = 2000;
constexpr uint32_t kWifiRefreshMs = 500;
// After this many requests on one configuration socket, the next due request replaces the socket
// instead of using it again.
constexpr int32_t kRequestsPerConfigSocket = 10;

// The session's identifiers, each acknowledged and given 100 ms, then telemetry in demo form with
// the magnetometer; the drone takes the identifiers one at a time.
CommandScript SessionStartupScript() {
  CommandScript script;
  script.AddWait(20);
  const std::string identifiers[][2] = {
      {"custom:session_id", kSessionId},
      {"custom:application_id", kApplicationId},
      {"custom:profile_id", kProfileId},
  };
  for (const auto& [key, value] : identifiers) {
    // Each identifier is followed by AT*CTRL=#,5,0 and a 100 ms gap before the next identifier is
    // sent.
    script.AddPlainCommand("AT*CONFIG=#,\"" + key + "\",\"" + value + "\"");
    script.AddPlainCommand("AT*CTRL=#,5,0", 100);
  }
  script.AddWait(20);
  script.AddCommand(R"(AT*CONFIG=#,"general:navdata_demo","TRUE")");
  // Telemetry options 0 (demo) and 22 (magnetometer): bits 0 and 22.
  script.AddCommand(R"(AT*CONFIG=#,"general:navdata_options","4194305")");
  script.AddCommand("AT*CTRL=#,5,0");
  return script;
}

}  // namespace

LinkSupervisor::LinkSupervisor(LinkState& state, LinkSockets& sockets, ReceiverHandlers handlers,
                               LinkWindow& window, DebugLog& log, const Clock& clock,
                               std::function<uint32_t()> wifiQuality)
    : state_(state),
      sockets_(sockets),
      handlers_(std::move(handlers)),
      window_(window),
      log_(log),
      clock_(clock),
      wifiQuality_(std::move(wifiQuality)),
      scripts_(clock, state.channel) {}

void LinkSupervisor::Start() {
  ticks_.Start(clock_.TickCount());
  NotifyScheduleChanged();
}

void LinkSupervisor::Stop() {
  ticks_.Stop();
  scripts_.Clear();
  state_.configSocket.reset();
  state_.navSocket.reset();
  state_.channel.CmdSocket.reset();
}

std::optional<uint32_t> LinkSupervisor::Service() {
  if (const uint32_t now = clock_.TickCount(); ticks_.Due(now)) {
    ticks_.Fired(now);
    Tick();
  }
  // A script the tick began sends its first step now.
  const std::optional<uint32_t> nextStep = scripts_.Service();
  // With ticks stopped, only the scripts set the wait. Otherwise the shorter wait wins: a step due
  // in 30 ms and a tick in 50 ms give 30.
  if (!ticks_.Running()) return nextStep;
  const uint32_t nextTick = ticks_.MsUntilDue(clock_.TickCount());
  return nextStep ? std::min(*nextStep, nextTick) : nextTick;
}

void LinkSupervisor::SetTickInterval(uint32_t ms) {
  ticks_.SetInterval(clock_.TickCount(), ms);
  NotifyScheduleChanged();
}

void LinkSupervisor::Tick() {
  log_(kLogUdp5556Out, "U5556o : timer event");
  if (state_.channel.CmdSocket) {
    static constexpr const char* kWatchdog = "AT*COMWDG=1\r";
    state_.channel.CmdSocket->SendText(kWatchdog);
    log_(kLogUdp5556Out, std::string("U5556o : ") + kWatchdog);
  }
  RefreshWifi();
  // Silence beyond 2000 ms restarts the link from scratch. Everything a session had set up,
  // including pending requests and scripts, is dropped.
  if (TicksSince(clock_.TickCount(), state_.lastNavdataTick) > kTelemetrySilenceMs)
    RecreateTelemetryAndCommandSockets();
  if (state_.configRequestPending) RequestConfiguration();
  // The start-up runs after the request check. The start-up script's final action sets
  // configRequestPending, so the request comes on a later tick, once the script is done.
  if (state_.sessionStartPending) RunSessionStartup();
}

void LinkSupervisor::RefreshWifi() {
  const uint32_t now = clock_.TickCount();
  if (TicksSince(now, state_.lastWifiRefreshTick) <= kWifiRefreshMs) return;
  state_.lastWifiRefreshTick = now;
  window_.ShowWifiQuality(wifiQuality_ ? wifiQuality_() : 0);
}

void LinkSupervisor::RecreateTelemetryAndCommandSockets() {
  // Each old receiver is destroyed before its replacement is created. A destroyed receiver
  // delivers no more events, so no event from the old one follows the new one's creation.
  state_.navSocket.reset();
  state_.navSocket = sockets_.CreateNavSocket(handlers_.navdata);
  log_(kLogUdp5554In, "T5554i : socket created and thread started");
  state_.channel.CmdSocket.reset();
  state_.channel.CmdSocket = sockets_.CreateCmdSocket();
  log_(kLogUdp5554In, "T5556o : attempt to create socket");
  // The tick slows to 500 ms until telemetry returns. Because sockInitPending is set, the next
  // datagram reopens the configuration socket and restarts the session.
  SetTickInterval(kTickWaitingForTelemetry);
  scripts_.Clear();  // nothing of the last session goes out under the new numbering
  state_.configRequestPending = false;
  state_.sessionStartPending = false;
  state_.sockInitPending = true;
  window_.BlankWifiQuality();
  // Command numbering restarts at 1 for the new socket, which is why the queued scripts were
  // cleared above.
  state_.channel.CmdSeq = 1;
  state_.lastVideoCodec = -1;  // the next configuration restarts the video
}

void LinkSupervisor::RequestConfiguration() {
  // A request needs a connected socket that has served fewer than ten requests. Otherwise this
  // tick only replaces the socket, resets the count and switches to the 200 ms tick, and the
  // request waits for a later tick.
  const bool usable = state_.configSocket && state_.configSocket->Connected() &&
                      state_.configRequestCount < kRequestsPerConfigSocket;
  if (!usable) {
    RecreateConfigSocket("T5559i : socket created and thread started (attempts)");
    state_.configRequestCount = 0;
    SetTickInterval(kTickReconnectingConfig);
    return;
  }
  ++state_.configRequestCount;
  log_(kLogTcp5559Settings, "T5559i : request for tcp packet sent with the following CTRL cmds");
  state_.configText.Clear();
  CommandScript request;
  request.AddCommand("AT*CTRL=#,4,0", 10);
  request.AddCommand("AT*CTRL=#,5,0");
  scripts_.Run(std::move(request));
}

void LinkSupervisor::RecreateConfigSocket(const char* logLine) {
  state_.configSocket.reset();
  state_.configSocket = sockets_.CreateConfigSocket(handlers_.config);
  log_(kLogTcp5559Settings, logLine);
}

void LinkSupervisor::RunSessionStartup() {
  // The flag is cleared first, so a later tick does not start the script a second time.
  state_.sessionStartPending = false;
  CommandScript startup = SessionStartupScript();
  // The action is appended after the script's commands, so the configuration is requested only
  // after every start-up command has gone out.
  startup.AddAction([this] { state_.configRequestPending = true; });
  scripts_.Run(std::move(startup));
}

void LinkSupervisor::NavdataArrived() {
  if (!state_.sockInitPending) return;
  RecreateConfigSocket("T5559i : socket created and thread started (SockInit)");
  state_.sockInitPending = false;
  state_.sessionStartPending = true;
  // Stamping the tick here keeps Tick's silence check from rebuilding the sockets that were just
  // reopened.
  state_.lastNavdataTick = clock_.TickCount();
}

void LinkSupervisor::ConfigTextArrived() {
  // An answered request puts the tick back at 50 ms. The next request on this socket starts a
  // fresh count of ten.
  SetTickInterval(kTickRunning);
  state_.configRequestPending = false;
  state_.configRequestCount = 0;
}

}  // namespace ornix
