// Pilot input to the wire, as the program runs it: the SDL joystick, the device's 30 ms poll on
// the Qt event loop, the command channel, one datagram to a loopback listener on the command port.
//
//   Stick to wire: a virtual joystick axis moves at random moments; each move is timed to the first
//     AT*PCMD_MAG datagram after it. Median and 99th percentile; target p99 under 32 ms (the poll
//     plus 2 ms).
//   Key to wire: a bound key pressed through the application key hook, which presses the pad's
//     button; its first step comes one 20 ms repeat tick after the press, then the next poll.
//   Key to wire, no joystick: as most pilots at a desk fly. Each press comes after the element has
//     returned to rest, when the poll sleeps until the presence check; the press wakes it.
//   Still stick: the joystick attached and at rest for a while; the datagrams sent (none expected)
//     and the CPU of this process, as a share of one core.
//
// Stick and key to wire are measured twice: alone, and while this process shows a synthetic
// 1280x720 H.264 stream at 30 frames/s in a video window as the main window does (the whole video
// path: reception thread, decoder, conversion, painting on the window thread), served by a child
// process; key to wire with no joystick under video only. Target under video: stick p99 under
// 32 ms, key p99 under 60 ms.
//
//   pilot_input_bench [moves (1000)] [still seconds (60)]

#include <signal.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "app/caption_button.h"
#include "app/flight_pad.h"
#include "app/large_blocks.h"
#include "app/qt_window_dispatcher.h"
#include "base/service_timer.h"
#include "bench_support.h"
#include "input/desktop_screen_saver.h"
#include "input/key_hook.h"
#include "input/sdl_joystick.h"
#include "link/at_channel.h"
#include "link/drone_endpoints.h"
#include "link/udp_send_socket.h"
#include "stream_server.h"
#include "support/loopback.h"
#include "support/virtual_joystick.h"
#include "video/frame_latency.h"
#include "video/video_graph.h"
#include "video/video_window.h"

namespace {

using namespace ornix;
using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kDrone = "127.0.9.41";
constexpr const char* kVideoServer = "127.0.9.42";
constexpr int kVideoFrames = 300;  // the synthetic stream: 10 s at 30/s, sent over and over

struct AlwaysFlying final : FlightStatus {
  bool ControlEnabled() const override { return true; }
  bool Flying() const override { return true; }
};

// Arrival times of the progressive commands at the listener, read on a thread of its own.
class Wire {
 public:
  Wire() : listener_(kDrone, DroneEndpoints::kCommandPort), thread_([this] { Read(); }) {}
  ~Wire() {
    stop_ = true;
    thread_.join();
  }
  size_t Count() {
    std::lock_guard lock(mutex_);
    return arrivals_.size();
  }
  // Milliseconds from each move to the first command that arrived after it.
  std::vector<double> Latencies(const std::vector<Steady::time_point>& moves) {
    std::lock_guard lock(mutex_);
    std::vector<double> latencies;
    size_t next = 0;
    for (const Steady::time_point move : moves) {
      while (next < arrivals_.size() && arrivals_[next] < move) ++next;
      if (next == arrivals_.size()) break;
      latencies.push_back(std::chrono::duration<double, std::milli>(arrivals_[next] - move).count());
    }
    return latencies;
  }

 private:
  void Read() {
    while (!stop_) {
      const auto datagram = listener_.Receive(100ms);
      if (!datagram || datagram->find("AT*PCMD_MAG=") == std::string::npos) continue;
      std::lock_guard lock(mutex_);
      arrivals_.push_back(Steady::now());
    }
  }

  testing::UdpListener listener_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Steady::time_point> arrivals_;
  std::thread thread_;
};

// A stand-in for the main window: the pad's buttons under the key hook, as the program has them.
struct PadWindow {
  explicit PadWindow(PilotInput& input) {
    window.setObjectName("MainForm");
    KeyHook::DirectionButtons directions;
    KeyHook::ActionButtons actions;
    for (int k = 0; k < kPadDirections; ++k)
      directions[k] = BJ[k] = new CaptionButton(QString("BJ%1").arg(k), &window);
    for (int j = 0; j < kActionCount; ++j)
      actions[j] = BB[j] = new CaptionButton(QString("BB%1_").arg(j), &window);
    pad = new FlightPad(input, BJ, BB, &window);
    hook = new KeyHook(input, directions, actions, &window);
  }
  void Key(QEvent::Type type, int key) {
    QKeyEvent event(type, key, Qt::NoModifier);
    QApplication::sendEvent(&window, &event);
  }

  QWidget window;
  std::array<CaptionButton*, kPadDirections> BJ{};
  std::array<CaptionButton*, kActionCount> BB{};
  FlightPad* pad;
  KeyHook* hook;
};

// Runs `act` `count` times at random moments `minGapMs`..`maxGapMs` apart on the event loop; the
// moments.
std::vector<Steady::time_point> AtRandomMoments(int count, const std::function<void(int)>& act,
                                                int minGapMs = 45, int maxGapMs = 105) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> gap(minGapMs, maxGapMs);
  std::vector<Steady::time_point> moments;
  QEventLoop loop;
  std::function<void()> next = [&] {
    if (static_cast<int>(moments.size()) == count) {
      QTimer::singleShot(200, &loop, &QEventLoop::quit);
      return;
    }
    moments.push_back(Steady::now());
    act(static_cast<int>(moments.size()) - 1);
    QTimer::singleShot(gap(random), Qt::PreciseTimer, &loop, next);
  };
  QTimer::singleShot(100, Qt::PreciseTimer, &loop, next);
  loop.exec();
  return moments;
}

void PrintLatencies(const char* name, const std::vector<double>& latencies, size_t moves) {
  std::printf("%s: %zu of %zu moves reached the wire; median %.1f ms, p99 %.1f ms, max %.1f ms\n", name,
              latencies.size(), moves, Percentile(latencies, 50), Percentile(latencies, 99),
              Percentile(latencies, 100));
}

// The live video as the main window shows it, for as long as the object lives.
class VideoLoad {
 public:
  VideoLoad(const char* self, const std::string& framedPath, int seconds, DebugLog& log)
      : graph_(window_, log) {
    window_.resize(780, 430);  // the main window's video area at its first size
    window_.show();
    const int repeat = seconds * 30 / kVideoFrames + 1;
    server_ = bench::Spawn(bench::ServeCommand(self, {kVideoServer, 5555, framedPath, 33, false, repeat}),
                           STDOUT_FILENO);
    graph_.BStartVideo(std::string(kVideoServer) + ":5555", WindowThreadDispatcher(),
                       [this](SocketEvent code) { graph_.WMVideoSocket(code); });
    // Until the pictures come, so that the measurement starts under load.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (window_.PaintedCount() > 30) loop.quit();
    });
    poll.start(50);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    started_ = Steady::now();
    paintedAtStart_ = window_.PaintedCount();
  }
  ~VideoLoad() {
    kill(server_, SIGTERM);
    bench::WaitCpuSeconds(server_);
  }
  double PaintedPerSecond() const {
    const double seconds = std::chrono::duration<double>(Steady::now() - started_).count();
    return static_cast<double>(window_.PaintedCount() - paintedAtStart_) / seconds;
  }

 private:
  TVideoWindow window_;
  VideoGraph graph_;
  pid_t server_ = -1;
  Steady::time_point started_;
  uint64_t paintedAtStart_ = 0;
};

// Press `i` of a run of key presses, released 25 ms later: the held flag ends, but the press has
// started the repeat's step. Alternating keys keep every step a change.
void TapYawKey(PadWindow& pad, int i) {
  const int key = i % 2 ? Qt::Key_A : Qt::Key_D;
  pad.Key(QEvent::KeyPress, key);
  QTimer::singleShot(25, Qt::PreciseTimer, &pad.window, [&pad, key] { pad.Key(QEvent::KeyRelease, key); });
}

void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Stick to wire, then key to wire, each with `moves` moves; `when` names the conditions.
void MeasureInput(int moves, testing::VirtualJoystick& stick, PadWindow& pad, Wire& wire, const char* when) {
  const std::vector<Steady::time_point> stickMoves =
      AtRandomMoments(moves, [&](int i) { stick.SetAxis(0, i % 2 ? -32768 : 32767); });
  PrintLatencies((std::string("stick to wire") + when).c_str(), wire.Latencies(stickMoves),
                 stickMoves.size());

  const std::vector<Steady::time_point> keyPresses =
      AtRandomMoments(moves, [&](int i) { TapYawKey(pad, i); });
  PrintLatencies((std::string("key to wire") + when).c_str(), wire.Latencies(keyPresses), keyPresses.size());
}

// Key to wire with the joystick unplugged and the usual release delay: each press comes after the
// element has returned to rest (20 polls, 600 ms), when the poll sleeps.
void MeasureKeysWithoutJoystick(int presses, testing::VirtualJoystick& stick, PilotInput& input,
                                PadWindow& pad, Wire& wire) {
  // Long enough for a presence check to notice the change.
  constexpr int kPresenceChecksMs = 2 * TKVLJoystick::kPollsPerPresence * TKVLJoystick::kPollMs;
  stick.Unplug();
  const int32_t releaseTime = std::exchange(input.device.settings.ReleaseTime, 20);
  Wait(kPresenceChecksMs);
  int asleep = 0;
  const std::vector<Steady::time_point> keyPresses = AtRandomMoments(
      presses,
      [&](int i) {
        if (input.MsUntilNextTick() > TKVLJoystick::kPollMs) ++asleep;
        TapYawKey(pad, i);
      },
      750, 950);
  PrintLatencies("key to wire, no joystick, showing 720p video at 30/s", wire.Latencies(keyPresses),
                 keyPresses.size());
  std::printf("  presses that found the poll asleep: %d of %zu\n", asleep, keyPresses.size());
  input.device.settings.ReleaseTime = releaseTime;
  stick.PlugIn();
  Wait(kPresenceChecksMs);
}

}  // namespace

int main(int argc, char** argv) {
  if (const int child = bench::RunChildMode(argc, argv); child >= 0) return child;
  MapLargeBlocksOnTheirOwn();  // as the program does
  const int moves = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int stillSeconds = argc > 2 ? std::atoi(argv[2]) : 60;
  const std::string folder = "/tmp/ornix-input-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  const std::string video = folder + "/synthetic-720p.pave";
  if (!bench::EncodeSynthetic(argv[0], video, folder + "/synthetic-720p.h264", 1280, 720, kVideoFrames)) {
    std::fprintf(stderr, "encoding the synthetic stream failed\n");
    return 1;
  }
  QApplication app(argc, argv);

  testing::VirtualJoystick stick;
  if (!stick.Attached()) {
    std::fprintf(stderr, "no virtual joystick\n");
    return 1;
  }
  SystemClock clock;
  NumberFormat format;
  DebugLog log(clock, format);
  AtChannel channel(log);
  channel.CmdSocket = std::make_unique<TMyUDPSendSocket>(kDrone, DroneEndpoints::kCommandPort);
  SdlJoystick joystick;
  DesktopScreenSaver screenSaver("unix:path=/nonexistent/ornix-bench-bus");
  AlwaysFlying status;
  PilotInput input(clock, joystick, channel, log, format, status, screenSaver);
  input.device.settings.OrnAxis = {0, 6, 6, 6};  // gaz from CH1, yaw from keys
  input.device.settings.AxisKeys[2] = 'A';
  input.device.settings.AxisKeys[3] = 'D';
  input.device.settings.ReleaseTime = -1;
  ServiceTimer timer(input);
  PadWindow pad(input);
  Wire wire;

  MeasureInput(moves, stick, pad, wire, "");
  {
    // Stick and key take about 75 ms a move; the presses without a joystick about 850 ms each.
    const int pressesWithoutJoystick = moves / 10;
    VideoLoad load(argv[0], video, (moves * 2 * 75 + pressesWithoutJoystick * 850) / 1000 + 20, log);
    MeasureInput(moves, stick, pad, wire, ", showing 720p video at 30/s");
    MeasureKeysWithoutJoystick(pressesWithoutJoystick, stick, input, pad, wire);
    std::printf("  pictures painted meanwhile: %.1f per second\n", load.PaintedPerSecond());
  }
  std::filesystem::remove_all(folder);

  const size_t sentBefore = wire.Count();
  const double cpuBefore = bench::SelfCpuSeconds();
  Wait(stillSeconds * 1000);
  const double cpu = bench::SelfCpuSeconds() - cpuBefore;
  std::printf(
      "still stick for %d s: %zu commands sent, CPU %.3f %% of one core (includes the listener thread)\n",
      stillSeconds, wire.Count() - sentBefore, 100.0 * cpu / stillSeconds);
  return 0;
}
