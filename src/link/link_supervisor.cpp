#include "link/link_supervisor.h"

#include <string>

namespace ornix {
namespace {

constexpr uint32_t kTelemetrySilenceMs = 2000;
constexpr uint32_t kWifiRefreshMs = 500;
constexpr int32_t kRequestsPerConfigSocket = 10;

}  // namespace

LinkSupervisor::LinkSupervisor(LinkState& state, LinkSockets& sockets, ReceiverHandlers handlers,
                               LinkWindow& window, DebugLog& log, const Clock& clock, Sleeper& sleeper,
                               std::function<uint32_t()> wifiQuality)
    : state_(state),
      sockets_(sockets),
      handlers_(std::move(handlers)),
      window_(window),
      log_(log),
      clock_(clock),
      sleeper_(sleeper),
      wifiQuality_(std::move(wifiQuality)) {}

void LinkSupervisor::PeriodicCmdTimerTimer() {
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
  window_.SetCmdTimerInterval(kTickWaitingForTelemetry);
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
    window_.SetCmdTimerInterval(kTickReconnectingConfig);
    return;
  }
  ++state_.ConfigRequestCount;
  log_(kLogTcp5559Settings, "T5559i : request for tcp packet sent with the following CTRL cmds");
  state_.ConfigText.Clear();
  state_.Channel.SendConfigCmd("AT*CTRL=#,4,0");
  sleeper_.Sleep(10);
  state_.Channel.SendConfigCmd("AT*CTRL=#,5,0");
}

void LinkSupervisor::RecreateConfigSocket(const char* logLine) {
  state_.ConfigSocket.reset();
  state_.ConfigSocket = sockets_.CreateConfigSocket(handlers_.config);
  log_(kLogTcp5559Settings, logLine);
}

void LinkSupervisor::RunSessionStartup() {
  AtChannel& channel = state_.Channel;
  sleeper_.Sleep(20);
  const std::string identifiers[][2] = {
      {"custom:session_id", kSessionId},
      {"custom:application_id", kApplicationId},
      {"custom:profile_id", kProfileId},
  };
  for (const auto& [key, value] : identifiers) {
    channel.SendCmd("AT*CONFIG=#,\"" + key + "\",\"" + value + "\"");
    channel.SendCmd("AT*CTRL=#,5,0");
    sleeper_.Sleep(100);
  }
  sleeper_.Sleep(20);
  channel.SendConfigCmd(R"(AT*CONFIG=#,"general:navdata_demo","TRUE")");
  // Telemetry options 0 (demo) and 22 (magnetometer): bits 0 and 22.
  channel.SendConfigCmd(R"(AT*CONFIG=#,"general:navdata_options","4194305")");
  channel.SendConfigCmd("AT*CTRL=#,5,0");
  state_.SessionStartPending = false;
  state_.ConfigRequestPending = true;
}

void LinkSupervisor::NavdataArrived() {
  if (!state_.SockInitPending) return;
  RecreateConfigSocket("T5559i : socket created and thread started (SockInit)");
  state_.SockInitPending = false;
  state_.SessionStartPending = true;
  state_.LastNavdataTick = clock_.TickCount();
}

void LinkSupervisor::ConfigTextArrived() {
  window_.SetCmdTimerInterval(kTickRunning);
  state_.ConfigRequestPending = false;
  state_.ConfigRequestCount = 0;
}

void LinkSupervisor::CloseSockets() {
  state_.ConfigSocket.reset();
  state_.NavSocket.reset();
  state_.Channel.CmdSocket.reset();
}

}  // namespace ornix
