#pragma once
// The heart beat of the link: keeps the drone's watchdog fed, the sockets alive, the session
// installed and the configuration requested. Runs on the window thread from the clock: a tick
// every 50, 200 or 500 ms, and between ticks the gaps of its command scripts (the session
// start-up, the configuration requests).

#include <cstdint>
#include <functional>
#include <memory>

#include "base/clock.h"
#include "base/debug_log.h"
#include "base/periodic_timer.h"
#include "base/tick_service.h"
#include "config/command_script.h"
#include "config/config_dump.h"
#include "link/at_channel.h"
#include "link/link_sockets.h"

namespace ornix {

// Tick intervals of the supervisor, milliseconds.
inline constexpr uint32_t kTickRunning = 50;
inline constexpr uint32_t kTickWaitingForTelemetry = 500;
inline constexpr uint32_t kTickReconnectingConfig = 200;

// Program-wide link state, owned by the window thread.
struct LinkState {
  explicit LinkState(DebugLog& log) : channel(log) {}

  std::unique_ptr<TelemetryReceiver> navSocket;
  std::unique_ptr<ConfigReceiver> configSocket;
  AtChannel channel;                 // holds `CmdSeq` and `CmdSocket`
  ConfigTextAccumulator configText;  // the dump being received; emptied before each request
  uint32_t lastNavdataTick = 0;
  uint32_t lastWifiRefreshTick = 0;
  bool sockInitPending = true;
  bool sessionStartPending = false;
  bool configRequestPending = false;
  int32_t configRequestCount = 0;
  int32_t lastVideoCodec = 0;  // video codec of the last configuration that started the video
};

// What the supervisor needs of the main window.
class LinkWindow {
 public:
  virtual ~LinkWindow() = default;
  // Sets the Wi-Fi bar to `quality` and the number beside it to the bar's position.
  virtual void ShowWifiQuality(uint32_t quality) = 0;
  // Bar at 0, number blank: shown while the link is being re-established.
  virtual void BlankWifiQuality() = 0;
};

// Where the receivers the supervisor creates deliver their events.
struct ReceiverHandlers {
  SocketEventHandler navdata;
  SocketEventHandler config;
};

class LinkSupervisor final : public TickService {
 public:
  LinkSupervisor(LinkState& state, LinkSockets& sockets, ReceiverHandlers handlers, LinkWindow& window,
                 DebugLog& log, const Clock& clock, std::function<uint32_t()> wifiQuality);

  // The ticks begin, the first one a running interval from now.
  void Start();
  // No more ticks or script steps; the sockets are freed (program end).
  void Stop();

  // Runs the tick when it is due, then the script steps that are.
  std::optional<uint32_t> Service() override;

  // Telemetry arrived (any datagram, any length): the first one after a (re)start opens the
  // configuration socket and schedules the session start-up.
  void NavdataArrived();

  // Configuration text arrived: the request is answered.
  void ConfigTextArrived();

 private:
  void Tick();
  void SetTickInterval(uint32_t ms);
  void RefreshWifi();
  void RecreateTelemetryAndCommandSockets();
  void RequestConfiguration();
  void RecreateConfigSocket(const char* logLine);
  void RunSessionStartup();

  LinkState& state_;
  LinkSockets& sockets_;
  const ReceiverHandlers handlers_;
  LinkWindow& window_;
  DebugLog& log_;
  const Clock& clock_;
  std::function<uint32_t()> wifiQuality_;
  PeriodicTimer ticks_{kTickRunning};
  CommandScriptRunner scripts_;  // one after the other, each step when its gap has passed
};

}  // namespace ornix
