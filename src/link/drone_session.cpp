/*
 * Runs one drone session. The supervisor is given two receiver callbacks. Telemetry datagrams pass
 * through the navdata decoder and the battery warning to the window's indicators. Configuration
 * chunks accumulate until a parse loads the settings windows. When a flight log is given, it sees
 * each shown datagram's telemetry and every command line sent.
 */
#include "link/drone_session.h"

namespace ornix {

DroneSession::DroneSession(Parts parts, SessionWindow& window)
    : parts_(std::move(parts)),
      window_(window),
      supervisor_(parts_.link, parts_.sockets,
                  {[this](SocketEvent code) { OnTelemetryEvent(code); },
                   [this](SocketEvent code) { OnConfigEvent(code); }},
                  window, parts_.log, parts_.clock, parts_.wifiQuality),
      batteryWarning_(parts_.batteryWarningPercent) {
  // The hook captures this, so the destructor clears it and the channel cannot call into a
  // destroyed session.
  if (parts_.flightLog)
    parts_.link.channel.onSent = [this](std::string_view line) {
      parts_.flightLog->Command(parts_.clock.TickCount(), line);
    };
}

DroneSession::~DroneSession() {
  Stop();
  parts_.link.channel.onSent = nullptr;
}

void DroneSession::Start() {
  // Sets the state of a fresh window: sockets are made on the first tick and no request is
  // pending. Codec 0 means a first dump with a nonzero codec starts the video.
  parts_.link.sockInitPending = true;
  parts_.link.configRequestPending = false;
  parts_.link.lastVideoCodec = 0;
  supervisor_.Start();
}

void DroneSession::RequestConfigDump() {
  // An empty accumulator makes the next chunk count as the first of a new dump, which also re-arms
  // the one error report.
  parts_.link.configText.Clear();
  parts_.link.configRequestPending = true;
  parts_.log(kLogTcp5559Settings, "T5559i : request for tcp packet set");
}

void DroneSession::OnTelemetryEvent(SocketEvent code) {
  if (code != SOCK_DATA) {
    parts_.log(kLogUdp5554In, std::string("T5554i : ") + SocketEventText(code));
    return;
  }
  if (parts_.flightLog) parts_.flightLog->Begin(parts_.clock.TickCount());
  supervisor_.NavdataArrived();
  // The decoder returns nothing for a datagram it does not show; in that case neither the flight
  // log nor the indicators update.
  auto shown = parts_.navdata.HandleDatagram(parts_.link.navSocket->Stream(), parts_.clock.TickCount());
  if (!shown) return;
  const NavdataState& state = parts_.navdata.State();
  if (parts_.flightLog) parts_.flightLog->Telemetry(parts_.clock.TickCount(), state);
  shown->batteryAlarm = batteryWarning_.Update(state.demo.Battery(), state.navState);
  if (batteryWarning_.JustRaised())
    parts_.log(kLogUdp5554In, "U5554i : battery low, " + std::to_string(state.demo.Battery()) + " %");
  window_.ShowIndicators(*shown);
}

void DroneSession::OnConfigEvent(SocketEvent code) {
  DebugLog& log = parts_.log;
  if (code != SOCK_DATA) {
    log(kLogTcp5559Settings, std::string("T5559i : ") + SocketEventText(code));
    return;
  }
  supervisor_.ConfigTextArrived();
  log(kLogTcp5559Settings, "T5559i : string received");
  ConfigTextAccumulator& text = parts_.link.configText;
  if (text.Text().empty()) configErrorReported_ = false;  // the first chunk of a new dump
  const std::string& chunk = parts_.link.configSocket->Text();
  switch (text.Append(chunk)) {
    case ConfigTextAccumulator::Appended::Yes:
      break;
    case ConfigTextAccumulator::Appended::FirstDropped:
      log(kLogTcp5559Settings,
          "T5559i : configuration text longer than " + std::to_string(ConfigTextAccumulator::kMaxLength) +
              " bytes: the rest is dropped until the next request, what was read is kept");
      // Only the first overflow logs; later Dropped chunks return silently, and nothing is parsed
      // until a new request.
      return;
    case ConfigTextAccumulator::Appended::Dropped:
      return;
  }
  log(kLogTcp5559Settings, "T5559i : " + std::string(text.LogText(chunk)));
  if (text.ReadyToParse()) ApplyConfigDump(text.Text());
}

void DroneSession::ApplyConfigDump(const std::string& text) {
  const ConfigDump dump = ParseConfigDump(text, parts_.config, parts_.format);
  if (dump.error) {
    const std::string message = DescribeConfigError(*dump.error);
    parts_.log(kLogTcp5559Settings, "T5559i : " + message);
    // Each chunk may re-parse the growing text, so every failure is logged but the window shows at
    // most one error per dump.
    if (!configErrorReported_) window_.ShowConfigError(message);
    configErrorReported_ = true;
    return;
  }
  window_.LoadSettingsWindows(dump);
  // Video restarts only when the codec differs from the one last loaded.
  if (parts_.config.video_codec != parts_.link.lastVideoCodec) {
    window_.StartVideo();
    parts_.link.lastVideoCodec = parts_.config.video_codec;
  }
  window_.EnableConfigMenus();
}

}  // namespace ornix
