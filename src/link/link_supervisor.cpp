#include "link/link_supervisor.h"

#include <algorithm>
#include <string>

namespace ornix {
namespace {

constexpr uint32_t kTelemetrySilenceMs = 2000;
constexpr uint32_t kWifiRefreshMs = 500;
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
      scripts_(clock, state.Channel) {}

void LinkSupervisor::Start() {
  ticks_.Start(clock_.TickCount());
  NotifyScheduleChanged();
}

void LinkSupervisor::Stop() {
  ticks_.Stop();
  scripts_.Clear();
  state_.ConfigSocket.reset();
  state_.NavSocket.reset();
  state_.Channel.CmdSocket.reset();
}

std::optional<uint32_t> LinkSupervisor::Service() {
  if (const uint32_t now = clock_.TickCount(); ticks_.Due(now)) {
    ticks_.Fired(now);
    Tick();
  }
  // A script the tick began sends its first step now.
  const std::optional<uint32_t> nextStep = scripts_.Service();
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
  if (state_.Channel.CmdSocket) {
    static constexpr const char* kWatchdog = "AT*COMWDG=1\r";
    state_.Channel.CmdSocket->SendText(kWatchdog);
    log_(kLogUdp5556Out, std::string("U5556o : ") + kWatchdog);
  }
  RefreshWifi();
  if (TicksSince(clock_.TickCount(), state_.LastNavdataTick) > kTelemetrySilenceMs)
    RecreateTelemetryAndCommandSockets();
  if (state_.ConfigRequestPending) RequestConfiguration();
  if (state_.SessionStartPending) RunSessionStartup();
}

void LinkSupervisor::RefreshWifi() {
  const uint32_t now = clock_.TickCount();
  if (TicksSince(now, state_.LastWifiRefreshTick) <= kWifiRefreshMs) return;
  state_.LastWifiRefreshTick = now;
  window_.ShowWifiQuality(wifiQuality_ ? wifiQuality_() : 0);
}

void LinkSupervisor::RecreateTelemetryAndCommandSockets() {
  state_.NavSocket.reset();
  state_.NavSocket = sockets_.CreateNavSocket(handlers_.navdata);
  log_(kLogUdp5554In, "T5554i : socket created and thread started");
  state_.Channel.CmdSocket.reset();
  state_.Channel.CmdSocket = sockets_.CreateCmdSocket();
  log_(kLogUdp5554In, "T5556o : attempt to create socket");
  SetTickInterval(kTickWaitingForTelemetry);
  scripts_.Clear();  // nothing of the last session goes out under the new numbering
  state_.ConfigRequestPending = false;
  state_.SessionStartPending = false;
  state_.SockInitPending = true;
  window_.BlankWifiQuality();
  state_.Channel.CmdSeq = 1;
  state_.LastVideoCodec = -1;  // the next configuration restarts the video
}

void LinkSupervisor::RequestConfiguration() {
  const bool usable = state_.ConfigSocket && state_.ConfigSocket->Connected() &&
                      state_.ConfigRequestCount < kRequestsPerConfigSocket;
  if (!usable) {
    RecreateConfigSocket("T5559i : socket created and thread started (attempts)");
    state_.ConfigRequestCount = 0;
    SetTickInterval(kTickReconnectingConfig);
    return;
  }
  ++state_.ConfigRequestCount;
  log_(kLogTcp5559Settings, "T5559i : request for tcp packet sent with the following CTRL cmds");
  state_.ConfigText.Clear();
  CommandScript request;
  request.AddCommand("AT*CTRL=#,4,0", 10);
  request.AddCommand("AT*CTRL=#,5,0");
  scripts_.Run(std::move(request));
}

void LinkSupervisor::RecreateConfigSocket(const char* logLine) {
  state_.ConfigSocket.reset();
  state_.ConfigSocket = sockets_.CreateConfigSocket(handlers_.config);
  log_(kLogTcp5559Settings, logLine);
}

void LinkSupervisor::RunSessionStartup() {
  state_.SessionStartPending = false;
  CommandScript startup = SessionStartupScript();
  startup.AddAction([this] { state_.ConfigRequestPending = true; });
  scripts_.Run(std::move(startup));
}

void LinkSupervisor::NavdataArrived() {
  if (!state_.SockInitPending) return;
  RecreateConfigSocket("T5559i : socket created and thread started (SockInit)");
  state_.SockInitPending = false;
  state_.SessionStartPending = true;
  state_.LastNavdataTick = clock_.TickCount();
}

void LinkSupervisor::ConfigTextArrived() {
  SetTickInterval(kTickRunning);
  state_.ConfigRequestPending = false;
  state_.ConfigRequestCount = 0;
}

}  // namespace ornix
