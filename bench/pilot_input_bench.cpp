// Pilot input to the wire, as the program runs it: the SDL joystick, the device's 30 ms poll on
// the Qt event loop, the command channel, one datagram to a loopback listener on the command port.
//
//   Stick to wire: a virtual joystick axis moves at random moments; each move is timed to the first
//     AT*PCMD_MAG datagram after it. Median and 99th percentile; target p99 under 32 ms (the poll
//     plus 2 ms).
//   Key to wire: a bound key pressed through the application key hook, which presses the pad's
//     button; its first step comes one 20 ms repeat tick after the press, then the next poll.
//   Still stick: the joystick attached and at rest for a while; the datagrams sent (none expected)
//     and the CPU of this process, as a share of one core.
//
//   pilot_input_bench [moves (1000)] [still seconds (60)]

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "app/caption_button.h"
#include "app/flight_pad.h"
#include "base/service_timer.h"
#include "bench_support.h"
#include "input/desktop_screen_saver.h"
#include "input/key_hook.h"
#include "input/sdl_joystick.h"
#include "link/at_channel.h"
#include "link/drone_endpoints.h"
#include "link/udp_send_socket.h"
#include "support/loopback.h"
#include "support/virtual_joystick.h"
#include "video/frame_latency.h"

namespace {

using namespace ornix;
using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kDrone = "127.0.9.41";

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

// Runs `act` `count` times at random moments 45..105 ms apart on the event loop; the moments.
std::vector<Steady::time_point> AtRandomMoments(int count, const std::function<void(int)>& act) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> gap(45, 105);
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

}  // namespace

int main(int argc, char** argv) {
  const int moves = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int stillSeconds = argc > 2 ? std::atoi(argv[2]) : 60;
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
  input.Device.Settings.OrnAxis = {0, 6, 6, 6};  // gaz from CH1, yaw from keys
  input.Device.Settings.AxisKeys[2] = 'A';
  input.Device.Settings.AxisKeys[3] = 'D';
  input.Device.Settings.ReleaseTime = -1;
  ServiceTimer timer(input);
  PadWindow pad(input);
  Wire wire;

  const std::vector<Steady::time_point> stickMoves =
      AtRandomMoments(moves, [&](int i) { stick.SetAxis(0, i % 2 ? -32768 : 32767); });
  PrintLatencies("stick to wire", wire.Latencies(stickMoves), stickMoves.size());

  // Press and release at once: the held flag ends, but the press has started the repeat's step.
  // Alternating keys keep every step a change.
  const std::vector<Steady::time_point> keyPresses = AtRandomMoments(moves, [&](int i) {
    const int key = i % 2 ? Qt::Key_A : Qt::Key_D;
    pad.Key(QEvent::KeyPress, key);
    QTimer::singleShot(25, Qt::PreciseTimer, &pad.window, [&pad, key] { pad.Key(QEvent::KeyRelease, key); });
  });
  PrintLatencies("key to wire", wire.Latencies(keyPresses), keyPresses.size());

  const size_t sentBefore = wire.Count();
  const double cpuBefore = bench::SelfCpuSeconds();
  QEventLoop still;
  QTimer::singleShot(stillSeconds * 1000, &still, &QEventLoop::quit);
  still.exec();
  const double cpu = bench::SelfCpuSeconds() - cpuBefore;
  std::printf(
      "still stick for %d s: %zu commands sent, CPU %.3f %% of one core (includes the listener thread)\n",
      stillSeconds, wire.Count() - sentBefore, 100.0 * cpu / stillSeconds);
  return 0;
}
