/*
 * Models the drone without sockets. A command datagram first advances the flight model. Then each
 * line is parsed, passed through the sequence gate, traced with its verdict and executed, and
 * configuration lines go through ApplyConfig's session rule. NextTelemetry applies the fault plan
 * in a fixed order before building replayed, bootstrap or demo telemetry. The traced* fields hold
 * what the trace last showed, so each state change is written once, and the seed makes the fault
 * draws repeat.
 */
#include "sim/drone_core.h"

#include <utility>

#include "sim/navdata_builder.h"

namespace ornix::sim {
namespace {

constexpr uint32_t kMagnetoOptionBit = 1u << kOptionMagneto;
constexpr size_t kShortDumpLimit = 2900;  // characters: stays under what a ground station needs
constexpr size_t kMaxGarbageBytes = 600;

// Codecs 128 through 132 inclusive are the only ones ApplyConfig lets through.
bool IsVideoCodec(int64_t codec) { return codec >= 128 && codec <= 132; }

std::string ShortDump(const std::string& dump) {
  if (dump.size() <= kShortDumpLimit) return dump;
  // Searching back from limit - 1 keeps at most kShortDumpLimit characters and ends on a whole
  // line: with a newline at 2890, 2891 characters remain; with none in range, nothing remains.
  const size_t lastLineEnd = dump.rfind('\n', kShortDumpLimit - 1);
  return dump.substr(0, lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
}

}  // namespace

DroneCore::DroneCore(const FaultPlan& faults, SimTrace& trace, uint32_t seed)
    : faults_(faults), trace_(trace), random_(seed) {}

// The traced* flags are not cleared, so TraceStateChanges writes a record only for what the reboot
// actually changed, such as flying becoming landed; the replay, if any, is kept.
void DroneCore::Reset(uint64_t nowMs) {
  config_ = ConfigStore();
  flight_ = FlightModel(nowMs);
  gate_.Reset();
  pendingIds_.reset();
  commandAck_ = false;
  dumpRequested_ = false;
  telemetrySequence_ = 0;
  TraceStateChanges(nowMs);
}

void DroneCore::HandleCommandDatagram(std::string_view datagram, uint64_t nowMs,
                                      std::optional<uint64_t> arrivedUs) {
  AdvanceTo(nowMs);
  for (const std::string& line : SplitCommandLines(datagram)) HandleLine(line, nowMs, arrivedUs);
  TraceStateChanges(nowMs);
}

void DroneCore::HandleLine(const std::string& line, uint64_t nowMs, std::optional<uint64_t> arrivedUs) {
  TraceRecord record(kCommandPort, "command");
  record.Text("line", line);
  // The arrival goes last, after the verdict.
  const auto write = [&](TraceRecord& verdict) {
    if (arrivedUs) verdict.Number("arrived_us", static_cast<int64_t>(*arrivedUs));
    trace_.Write(nowMs, verdict);
  };
  AtParseResult parsed = ParseAtLine(line);
  if (!parsed.command) {
    write(record.Flag("accepted", false).Text("reason", parsed.error));
    return;
  }
  const AtCommand& command = *parsed.command;
  // A line without a sequence number, the watchdog, skips the gate and leaves its count alone.
  if (command.seq) {
    record.Number("seq", *command.seq);
    const uint32_t last = gate_.last();
    if (!gate_.Accept(*command.seq)) {
      write(record.Flag("accepted", false)
                .Text("reason", "sequence number not above the last one (" + std::to_string(last) + ")"));
      return;
    }
  }
  write(record.Flag("accepted", true));
  // Only accepted lines reach the flight model and Execute; a refused line changes nothing but the
  // trace.
  flight_.OnCommand(nowMs);
  Execute(command, nowMs);
}

void DroneCore::Execute(const AtCommand& command, uint64_t nowMs) {
  // Identifiers count only for the AT*CONFIG right behind them.
  if (command.kind != AtCommandKind::Config && command.kind != AtCommandKind::ComWdg) pendingIds_.reset();
  // The unchecked dereferences below cannot fail: ParseAtLine already checked REF and CTRL
  // arguments as integers and decoded PCMD_MAG. The watchdog is exempt from the reset above so it
  // may come between CONFIG_IDS and CONFIG.
  switch (command.kind) {
    case AtCommandKind::Ref:
      // A negative argument wraps to the same 32-bit word as its unsigned form.
      flight_.OnReference(static_cast<uint32_t>(*ParseInteger(command.args[0])));
      break;
    case AtCommandKind::PcmdMag:
      flight_.OnProgressive(*DecodeProgressive(command));
      break;
    case AtCommandKind::Ftrim:
    case AtCommandKind::ComWdg:
      break;
    case AtCommandKind::ConfigIds:
      pendingIds_ = ConfigIds{command.args[0], command.args[1], command.args[2]};
      break;
    case AtCommandKind::Config:
      ApplyConfig(command.args[0], command.args[1], nowMs);
      pendingIds_.reset();
      break;
    case AtCommandKind::Ctrl: {
      const int64_t mode = *ParseInteger(command.args[0]);
      // Mode 4 asks for a dump, picked up through TakeDumpRequest; mode 5 clears the
      // acknowledgement bit that an applied setting sets.
      if (mode == 4) dumpRequested_ = true;
      if (mode == 5) commandAck_ = false;
      break;
    }
  }
}

void DroneCore::ApplyConfig(const std::string& key, const std::string& value, uint64_t nowMs) {
  const std::string session = config_.Text("custom:session_id");
  // Example: with session ab12cd34 installed, control:altitude_max is applied only right after an
  // AT*CONFIG_IDS naming ab12cd34; under the default session any key needs no identifiers, and
  // custom: keys always pass.
  const bool customKey = key.rfind("custom:", 0) == 0;
  // Once a session is installed, settings outside it must name it, so that a second ground
  // station cannot change a flight it does not own.
  if (!customKey && session != kDefaultSession && (!pendingIds_ || pendingIds_->session != session))
    return TraceConfig(nowMs, key, value, "not preceded by AT*CONFIG_IDS of the current session");
  // Checked before Set so an unsupported codec is never stored; a value that is not an integer
  // counts as codec 0 and is refused.
  if (key == "video:video_codec" && !IsVideoCodec(ParseInteger(value).value_or(0)))
    return TraceConfig(nowMs, key, value, "unsupported video codec");

  const int64_t codecBefore = config_.Integer("video:video_codec");
  switch (config_.Set(key, value)) {
    case ConfigSetResult::UnknownKey:
      return TraceConfig(nowMs, key, value, "unknown key");
    case ConfigSetResult::BadValue:
      return TraceConfig(nowMs, key, value, "value does not fit the key's type");
    case ConfigSetResult::Applied:
      break;
  }
  // Reached only after a successful Set, and the trace then shows the stored, canonical form of
  // the value.
  commandAck_ = true;
  TraceConfig(nowMs, key, config_.Text(key), nullptr);
  const int64_t codec = config_.Integer("video:video_codec");
  if (codec != codecBefore) trace_.Write(nowMs, TraceRecord(kVideoPort, "state").Number("codec", codec));
}

void DroneCore::TraceConfig(uint64_t nowMs, const std::string& key, const std::string& value,
                            const char* reason) {
  TraceRecord record(kCommandPort, "config");
  record.Text("key", key).Text("value", value).Flag("applied", reason == nullptr);
  if (reason != nullptr) record.Text("reason", reason);
  trace_.Write(nowMs, record);
}

// Read fresh on every advance, so an applied control setting limits the very next step; the
// altitude limits are integer keys converted to double.
FlightLimits DroneCore::Limits() const {
  return {config_.Float("control:euler_angle_max"), config_.Float("control:control_vz_max"),
          config_.Float("control:control_yaw"), static_cast<double>(config_.Integer("control:altitude_max")),
          static_cast<double>(config_.Integer("control:altitude_min"))};
}

void DroneCore::AdvanceTo(uint64_t nowMs) {
  lastAdvanceMs_ = nowMs;
  flight_.AdvanceTo(nowMs, Limits());
  TraceStateChanges(nowMs);
}

void DroneCore::TraceStateChanges(uint64_t nowMs) {
  if (flight_.flying() != tracedFlying_) {
    tracedFlying_ = flight_.flying();
    trace_.Write(nowMs, TraceRecord(kNavdataPort, "state").Flag("flying", tracedFlying_));
  }
  if (flight_.emergency() != tracedEmergency_) {
    tracedEmergency_ = flight_.emergency();
    trace_.Write(nowMs, TraceRecord(kNavdataPort, "state").Flag("emergency", tracedEmergency_));
  }
  if (DemoMode() != tracedDemo_) {
    tracedDemo_ = DemoMode();
    trace_.Write(nowMs, TraceRecord(kNavdataPort, "state").Flag("demo", tracedDemo_));
  }
}

bool DroneCore::DemoMode() const { return config_.Boolean("general:navdata_demo") && !faults_.noDemo; }

uint32_t DroneCore::StateWord() const {
  uint32_t word = kStateThreadsRunning | kStateCamera | kStateVision | flight_.StateBits();
  word |= DemoMode() ? kStateNavdataDemo : kStateBootstrap;
  if (commandAck_) word |= kStateCommandAck;
  return word;
}

std::optional<std::string> DroneCore::NextTelemetry(uint64_t nowMs) {
  // Silence is checked first, so during it the flight model is not advanced here and the telemetry
  // sequence does not move.
  const bool silent = faults_.TelemetrySilent(nowMs);
  if (silent != tracedSilent_) {
    tracedSilent_ = silent;
    trace_.Write(nowMs,
                 TraceRecord(kNavdataPort, "fault").Text("fault", silent ? "silence-start" : "silence-end"));
  }
  if (silent) return std::nullopt;

  AdvanceTo(nowMs);
  // A dropped, empty or garbage datagram still uses up a sequence number.
  ++telemetrySequence_;
  std::uniform_real_distribution<double> percent(0.0, 100.0);
  // The faults are drawn in turn, each only when its percentage is above zero: with drop 50 and
  // garbage 50, about a quarter of datagrams become garbage. Which faults are set decides the
  // random sequence.
  if (faults_.dropNavdataPercent > 0 && percent(random_) < faults_.dropNavdataPercent) {
    trace_.Write(nowMs, TraceRecord(kNavdataPort, "fault")
                            .Text("fault", "drop-navdata")
                            .Number("sequence", telemetrySequence_));
    return std::nullopt;
  }
  if (faults_.emptyNavdataPercent > 0 && percent(random_) < faults_.emptyNavdataPercent) {
    trace_.Write(nowMs, TraceRecord(kNavdataPort, "fault")
                            .Text("fault", "empty-navdata")
                            .Number("sequence", telemetrySequence_));
    return std::string();
  }
  if (faults_.garbageNavdataPercent > 0 && percent(random_) < faults_.garbageNavdataPercent) {
    std::string garbage = Garbage();
    trace_.Write(nowMs, TraceRecord(kNavdataPort, "fault")
                            .Text("fault", "garbage-navdata")
                            .Number("sequence", telemetrySequence_)
                            .Number("bytes", static_cast<int64_t>(garbage.size())));
    return garbage;
  }
  if (replay_) {
    const ReplaySample& recorded = replay_->At(nowMs);
    // Recorded telemetry keeps its own state word and always carries the magnetometer option,
    // whatever the configuration says.
    return BuildDemoNavdata(recorded.state, telemetrySequence_, recorded.demo, true, recorded.heading);
  }
  if (!DemoMode()) return BuildBootstrapNavdata(StateWord(), telemetrySequence_);
  const bool magneto = (config_.Integer("general:navdata_options") & kMagnetoOptionBit) != 0;
  return BuildDemoNavdata(StateWord(), telemetrySequence_, flight_.Demo(), magneto,
                          static_cast<float>(flight_.headingDegrees()));
}

std::string DroneCore::Garbage() {
  std::uniform_int_distribution<size_t> length(1, kMaxGarbageBytes);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(length(random_), '\0');
  for (char& c : bytes) c = static_cast<char>(byte(random_));
  return bytes;
}

bool DroneCore::TakeDumpRequest() { return std::exchange(dumpRequested_, false); }

std::optional<std::string> DroneCore::DumpText() const {
  if (faults_.configNever) return std::nullopt;
  std::string dump = config_.Dump();
  // Shortening comes first, so the binary prefix added next can take the dump past
  // kShortDumpLimit.
  if (faults_.configShort) dump = ShortDump(dump);
  // A value no ground station can convert, of bytes a message must not show raw.
  if (faults_.configBinary) dump.insert(0, std::string("control:altitude_max = 12\0\x07\x1b[2J\xff\r\n", 34));
  return dump;
}

DroneSnapshot DroneCore::Snapshot() const {
  DroneSnapshot s;
  s.videoCodec = static_cast<int>(config_.Integer("video:video_codec"));
  s.videoBitrateKbps = config_.Integer("video:bitrate");
  if (replay_) {
    // Snapshot is given no time, so the replay is read at the last advance; multiplying by
    // pi/180000 turns millidegrees into radians, so 90000 becomes pi/2.
    const ReplaySample& recorded = replay_->At(lastAdvanceMs_);
    constexpr double kRadiansPerMillidegree = 3.14159265358979 / 180000.0;
    s.pitchRadians = recorded.demo.pitch * kRadiansPerMillidegree;
    s.rollRadians = recorded.demo.roll * kRadiansPerMillidegree;
    s.headingDegrees = recorded.heading;
    s.altitudeMm = recorded.demo.altitude;
    s.flying = (recorded.state & kStateFlying) != 0;
    return s;
  }
  s.pitchRadians = flight_.pitchRadians();
  s.rollRadians = flight_.rollRadians();
  s.headingDegrees = flight_.headingDegrees();
  s.altitudeMm = flight_.altitude();
  s.flying = flight_.flying();
  return s;
}

}  // namespace ornix::sim
