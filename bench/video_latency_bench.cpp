// Video benchmarks: arrival-to-screen latency of the live video (the captured 360p stream replayed
// at its own pace, and a synthetic 720p H.264 stream), CPU time per frame of the whole video path
// against a plain decode of the same payloads, frames lost, and peak memory; and the captured
// stream once more with a snapshot every half second, whose pictures must not be held up by more
// than a frame interval. Prints figures.
//
// The plain decode that the program is compared with is fed at the stream's own pace and runs
// alongside the program, so that both decode under the same conditions: on this kind of machine
// a decoder that waits 33 ms between frames spends 1.5 to 3 times more CPU per frame than one
// decoding back to back (its caches are cold after each wait, and neighbours' load comes and
// goes), and a live stream can only ever be decoded paced. The back-to-back figure is printed
// too. Each stream is replayed several times and medians are reported.
//
// The drone side (a paced TCP server) and the encoding of the synthetic stream run in child
// processes, so neither counts in this process's CPU time or memory.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/large_blocks.h"
#include "app/qt_window_dispatcher.h"
#include "base/clock.h"
#include "base/debug_log.h"
#include "bench_support.h"
#include "decoder_alone.h"
#include "stream_server.h"
#include "video/frame_latency.h"
#include "video/frame_streams.h"
#include "video/picture_snapshot.h"
#include "video/video_graph.h"
#include "video/video_window.h"

namespace {

using namespace ornix;
using namespace ornix::bench;
using namespace std::chrono_literals;

constexpr const char* kHost = "127.0.4.90";
constexpr uint16_t kPort = 5555;
constexpr int kRounds = 3;

// CPU seconds of each live thread of this process, by thread name.
std::map<std::string, double> ThreadCpuSeconds() {
  std::map<std::string, double> byName;
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    const std::string stat = ReadFile(task.path().string() + "/stat");
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::stod(field);
      if (i == 15) stime = std::stod(field);
    }
    byName[stat.substr(open + 1, close - open - 1)] += (utime + stime) / tick;
  }
  return byName;
}

// The figures of one stream over several rounds. CPU times are per frame with each side's
// one-time start-up left out: on the program's side everything up to the first picture painted
// (graph completion), on the plain side a 1-frame run of the same command. Both then cover frames
// 2..N.
struct Result {
  size_t frames = 0;
  int rounds = 0;
  uint64_t delivered = 0, decoded = 0, painted = 0;     // summed over the rounds
  std::vector<double> latenciesMs;                      // every picture of every round
  std::vector<double> firstPictureMs;                   // each round's first, which completes the graph
  std::vector<double> decoderAloneMs;                   // every frame of every round, if measured
  QSize pictureSize;                                    // of the last picture painted, as decoded
  QSize paintedSize;                                    // and as painted
  std::vector<double> programMs;                        // per round
  std::vector<double> pacedMs;                          // per round, run alongside the program
  double backToBackMs = 0;                              // median of three runs
  double plainStartupMs = 0;                            // median of five 1-frame runs
  std::map<std::string, std::vector<double>> threadMs;  // per round, threads that did work
  std::vector<double> pageFaults;                       // per frame, per round
  int snapshotEveryMs = 0;                              // 0: no snapshots
  uint64_t snapshotsSaved = 0;                          // summed over the rounds
  std::vector<double> whileSnapshotMs;  // latencies of the pictures painted while one was taken
};

// One replay of `framedPath` through the whole video path, with a plain decode of the same
// payloads paced like the stream running alongside it, so that both see the same machine.
void MeasureRound(const char* self, const std::string& framedPath, const std::string& payloadPath,
                  int fixedMs, int pacingUs, TVideoWindow& window, DebugLog& log, Result& result) {
  // The program's steady state: from the first picture painted to the last (the newest picture
  // is always painted, so the last paint shows the last frame).
  double cpuAtFirstPaint = 0, cpuAtLastPaint = 0;
  std::atomic<int> snapshotsInFlight{0};  // requested and not yet saved
  const size_t firstPicture = result.latenciesMs.size();
  window.SetPaintObserver([&](const VideoPicture& picture, int64_t paintedNs) {
    if (picture.arrivalNs) {
      const double latencyMs = static_cast<double>(paintedNs - picture.arrivalNs) / 1e6;
      if (result.latenciesMs.size() == firstPicture) result.firstPictureMs.push_back(latencyMs);
      result.latenciesMs.push_back(latencyMs);
      if (snapshotsInFlight > 0) result.whileSnapshotMs.push_back(latencyMs);
    }
    result.pictureSize = picture.image.size();
    result.paintedSize = PictureRect(window.size(), picture.image.size()).size();
    cpuAtLastPaint = SelfCpuSeconds();
    if (cpuAtFirstPaint == 0) cpuAtFirstPaint = cpuAtLastPaint;
  });

  const pid_t server = Spawn(ServeCommand(self, {kHost, kPort, framedPath, fixedMs}), STDOUT_FILENO);
  const pid_t paced = Spawn(PacedPlainDecode(payloadPath, pacingUs));
  const long faultsBefore = SelfPageFaults();
  const std::map<std::string, double> threadsBefore = ThreadCpuSeconds();
  const double frames = static_cast<double>(result.frames);
  {
    VideoGraph graph(window, log);
    QEventLoop loop;
    graph.BStartVideo(std::string(kHost) + ":" + std::to_string(kPort), WindowThreadDispatcher(),
                      [&](SocketEvent code) {
                        const VideoSocketResult outcome = graph.WMVideoSocket(code);
                        if (!outcome.error.empty()) std::fprintf(stderr, "%s\n", outcome.error.c_str());
                        // The server closes after the last frame: let the pipeline drain, then stop.
                        if (code == SOCK_DISCONNECTED) QTimer::singleShot(300, &loop, &QEventLoop::quit);
                      });
    QTimer::singleShot(120s, &loop, &QEventLoop::quit);
    // Snapshots as a pilot might take them, into a folder of their own, each overwriting the last.
    std::atomic<uint64_t> saved{0};
    QTimer snapshots;
    snapshots.setInterval(result.snapshotEveryMs);
    QObject::connect(&snapshots, &QTimer::timeout, [&] {
      if (snapshotsInFlight > 0) return;
      ++snapshotsInFlight;
      graph.RequestSnapshot({QDir::temp().filePath("ornix-bench-snapshot.png"), [&](const SnapshotResult& r) {
                               if (r.saved) ++saved;
                               --snapshotsInFlight;
                             }});
    });
    if (result.snapshotEveryMs > 0) snapshots.start();
    loop.exec();
    snapshots.stop();
    QThreadPool::globalInstance()->waitForDone();
    result.snapshotsSaved += saved;
    const VideoStats stats = graph.Stats();
    result.delivered += stats.delivered;
    result.decoded += stats.decoded;
    result.painted += stats.shown;
    for (const auto& [name, seconds] : ThreadCpuSeconds()) {
      const auto before = threadsBefore.find(name);
      const double used = seconds - (before == threadsBefore.end() ? 0 : before->second);
      if (used > 0) result.threadMs[name].push_back(used * 1000.0 / frames);
    }
  }
  result.pageFaults.push_back(static_cast<double>(SelfPageFaults() - faultsBefore) / frames);
  result.programMs.push_back((cpuAtLastPaint - cpuAtFirstPaint) * 1000.0 / (frames - 1));
  window.SetPaintObserver(nullptr);
  int status = 0;
  waitpid(server, &status, 0);
  const double pacedSeconds = WaitCpuSeconds(paced);
  result.pacedMs.push_back((pacedSeconds * 1000.0 - result.plainStartupMs) / (frames - 1));
}

Result Measure(const char* self, const std::string& framedPath, const std::string& payloadPath, int fixedMs,
               int rounds, TVideoWindow& window, DebugLog& log, int snapshotEveryMs = 0) {
  Result result;
  result.snapshotEveryMs = snapshotEveryMs;
  const std::string stream = ReadFile(framedPath);
  result.frames = testing::WalkChain(stream).size();
  result.rounds = rounds;
  // The plain decode is paced at the stream's mean frame interval.
  const int pacingUs = fixedMs ? fixedMs * 1000 : MeanFrameIntervalUs(stream);

  result.plainStartupMs = PlainDecodeStartupMs(payloadPath);
  for (int round = 0; round < rounds; ++round) {
    MeasureRound(self, framedPath, payloadPath, fixedMs, pacingUs, window, log, result);
    // The decoder alone, after each round rather than beside it, where the two would compete;
    // the snapshot run is compared with the run without snapshots instead.
    if (snapshotEveryMs == 0) {
      const std::vector<double> alone = DecoderAloneLatenciesMs(self, framedPath, pacingUs);
      result.decoderAloneMs.insert(result.decoderAloneMs.end(), alone.begin(), alone.end());
    }
  }
  result.backToBackMs = BackToBackMsPerFrame(payloadPath, result.plainStartupMs, result.frames);
  return result;
}

// The latency targets: the median below `medianTarget`, 95 in 100 pictures below `p95Target`.
void Print(const char* name, const Result& r, double medianTarget, double p95Target) {
  std::printf("%s, %d rounds\n", name, r.rounds);
  const uint64_t sent = r.frames * static_cast<uint64_t>(r.rounds);
  std::printf(
      "  frames sent %llu, delivered %llu, decoded %llu, painted %llu (the last %dx%d, scaled to %dx%d), "
      "lost %lld\n",
      static_cast<unsigned long long>(sent), static_cast<unsigned long long>(r.delivered),
      static_cast<unsigned long long>(r.decoded), static_cast<unsigned long long>(r.painted),
      r.pictureSize.width(), r.pictureSize.height(), r.paintedSize.width(), r.paintedSize.height(),
      static_cast<long long>(sent) - static_cast<long long>(r.decoded));
  std::printf(
      "  latency arrival->painted: median %.2f ms (target < %.1f), p95 %.2f ms (target < %.0f), max %.2f "
      "ms; of each round's first picture, which waits for the graph to be completed:",
      Percentile(r.latenciesMs, 50), medianTarget, Percentile(r.latenciesMs, 95), p95Target,
      Percentile(r.latenciesMs, 100));
  for (const double ms : r.firstPictureMs) std::printf(" %.1f", ms);
  std::printf(" ms\n");
  if (!r.decoderAloneMs.empty())
    std::printf(
        "  the decoder alone (same settings, fed at the same pace, after each round): median %.2f ms, p95 "
        "%.2f ms; the program's median above it: %+.2f ms\n",
        Percentile(r.decoderAloneMs, 50), Percentile(r.decoderAloneMs, 95),
        Percentile(r.latenciesMs, 50) - Percentile(r.decoderAloneMs, 50));
  std::printf("  CPU per frame, start-up left out (plain start-up: %.0f ms), medians of the rounds:\n",
              r.plainStartupMs);
  PrintCpuComparison("video path", r.programMs, r.pacedMs, r.backToBackMs);
  std::printf("  CPU per frame by thread:");
  for (const auto& [threadName, ms] : r.threadMs) std::printf(" %s %.2f ms;", threadName.c_str(), Median(ms));
  std::printf("\n  page faults per frame: %.1f\n", Median(r.pageFaults));
  if (r.snapshotEveryMs > 0)
    std::printf("  snapshots saved at full size: %llu (one every %d ms)\n",
                static_cast<unsigned long long>(r.snapshotsSaved), r.snapshotEveryMs);
}

}  // namespace

int main(int argc, char** argv) {
  if (const int child = RunChildMode(argc, argv); child >= 0) return child;
  MapLargeBlocksOnTheirOwn();  // as the program does

  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string folder = "/tmp/ornix-video-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  const std::string synthetic = folder + "/synthetic-720p.pave";
  const std::string syntheticPayloads = folder + "/synthetic-720p.h264";
  if (!EncodeSynthetic(argv[0], synthetic, syntheticPayloads, 1280, 720, 300)) {
    std::fprintf(stderr, "encoding the synthetic stream failed\n");
    return 1;
  }

  QApplication app(argc, argv);
  SystemClock clock;
  DebugLog log(clock, NumberFormat{});
  TVideoWindow window;
  window.resize(780, 430);  // the main window's video area at its minimum size
  window.show();

  const std::string captured = std::string(ORNIX_FIXTURES_DIR) + "/video-h264-517frames.pave";
  const std::string capturedPayloads =
      std::string(ORNIX_FIXTURES_DIR) + "/video-h264-517frames.payloads.h264";
  const Result replay = Measure(argv[0], captured, capturedPayloads, 0, kRounds, window, log);
  const Result hd = Measure(argv[0], synthetic, syntheticPayloads, 33, kRounds, window, log);
  const Result snapshots = Measure(argv[0], captured, capturedPayloads, 0, kRounds, window, log, 500);

  std::printf("Video benchmarks (window %dx%d, %u cores)\n", window.width(), window.height(),
              std::thread::hardware_concurrency());
  Print("Captured stream, 640x360 H.264, 517 frames at its own pace", replay, 2, 5);
  Print("Synthetic 1280x720 H.264 (x264 zerolatency, 4 Mbit/s), 300 frames at 30/s", hd, 3, 5);
  // Snapshots may cost a little latency, never a frame interval (below).
  Print("Captured stream with a snapshot every 500 ms", snapshots, 4, 20);
  std::printf(
      "  pictures painted while a snapshot was copied, converted or saved: %zu, latency median "
      "%.2f ms, max %.2f ms (target < one frame interval, %.1f ms)\n",
      snapshots.whileSnapshotMs.size(), Percentile(snapshots.whileSnapshotMs, 50),
      Percentile(snapshots.whileSnapshotMs, 100), MeanFrameIntervalUs(ReadFile(captured)) / 1000.0);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("Peak memory with video running: %.1f MB (target < 250)\n",
              static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::filesystem::remove_all(folder);
  return 0;
}
