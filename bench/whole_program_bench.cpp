// The whole program's CPU time per video frame: ornix-flight flies ornix-sim, which replays the
// captured 640x360 H.264 stream at its own pace, with the flight-data panel shown and telemetry
// and configuration running as with a drone. The program paints on a private Xvfb display through
// xcb, as on a desktop. Compared with:
//   - the bare viewer a Linux user would run instead to watch the drone (gst-launch: tcpclientsrc,
//     h264parse, avdec_h264, videoconvert, videoscale to the program's picture size, ximagesink)
//     on the same display, the same payloads served to it at the same pace, its rounds
//     alternating with the program's; the whole process's CPU, its start-up left out;
//   - a plain decode of the same payloads fed at the same pace and run alongside (video_latency_bench
//     says why paced), and a plain decode back to back.
// Prints figures: medians over the rounds, each ratio as the median of the rounds' own ratios.
// ORNIX_FLIGHT in the environment names another ornix-flight to measure (a build to compare with).
//
// Frames and CPU are read in step: whenever the program writes its once-a-second statistics line
// (pictures decoded so far), its CPU time is read from /proc. The simulator is a process of its
// own and does not count.
//
// Each round runs twice, without and with recording the video (--record): recording must add
// under a tenth to the CPU per frame and nothing to the latency.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "stream_server.h"
#include "video/frame_latency.h"
#include "video/frame_streams.h"
#include "x_display.h"

namespace {

using namespace ornix;
using namespace ornix::bench;
using namespace std::chrono_literals;

constexpr const char* kDrone = "127.0.9.31";
constexpr const char* kViewerServer = "127.0.9.32";
constexpr int kRounds = 5;
constexpr auto kWarmUp = 4s;  // connected, configuration read, video started and settled
constexpr size_t kViewerWarmUpFrames = 60;
// The program's picture in its main window at the window's first size on the Xvfb display: the
// video area is 780x412 under the menu bar (measured on a screenshot), so the viewer scales to the
// same number of pixels rather than to the 764x430 of a menu-less 780x430 area.
constexpr int kPictureWidth = 732, kPictureHeight = 412;

// One statistics line of the program, and the program's CPU time when it appeared.
struct StatsSample {
  uint64_t decoded = 0;
  double latencyMs = 0;  // median of the second before
  double cpuSeconds = 0;
};

double FieldAfter(const std::string& line, const std::string& name) {
  const size_t at = line.find(" " + name + "=");
  return at == std::string::npos ? 0 : std::atof(line.c_str() + at + name.size() + 2);
}

// The statistics lines written to the log since `offset`, which moves past them.
std::vector<std::string> NewStatsLines(const std::string& logPath, size_t& offset) {
  const std::string text = ReadFile(logPath);
  std::vector<std::string> lines;
  for (size_t end; (end = text.find('\n', offset)) != std::string::npos; offset = end + 1) {
    const std::string line = text.substr(offset, end - offset);
    if (line.find("T5555v : stats ") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

long PeakKb(pid_t pid) {
  const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find("VmHWM:");
  return at == std::string::npos ? 0 : std::strtol(status.c_str() + at + 6, nullptr, 10);
}

struct Round {
  double programMs = 0;  // per decoded picture
  double pacedMs = 0;    // per frame, start-up left out
  double framesPerSecond = 0;
  std::vector<double> latencyMs;
  double peakMb = 0;
};

Round MeasureRound(const std::string& folder, const std::string& captured, const std::string& payloads,
                   size_t frames, int intervalUs, double plainStartupMs, bool record) {
  const std::string log = folder + "/debug.log";
  std::filesystem::remove(log);
  const pid_t sim = Spawn({ORNIX_SIM, "--address", kDrone, "--video", captured}, STDERR_FILENO);
  const char* flight = std::getenv("ORNIX_FLIGHT");
  std::vector<std::string> command = {flight ? flight : ORNIX_FLIGHT,
                                      "--drone",
                                      kDrone,
                                      "--settings-dir",
                                      folder,
                                      "--log",
                                      log,
                                      "--log-channels",
                                      "16"};
  if (record) command.push_back("--record");
  const pid_t program = Spawn(command);
  std::this_thread::sleep_for(kWarmUp);

  Round round;
  size_t offset = 0;
  NewStatsLines(log, offset);  // the warm-up's
  std::vector<StatsSample> samples;
  const pid_t paced = Spawn(PacedPlainDecode(payloads, intervalUs));
  rusage pacedUsage{};
  for (int status = 0; wait4(paced, &status, WNOHANG, &pacedUsage) == 0;) {
    std::this_thread::sleep_for(20ms);
    const double cpu = ProcessCpuSeconds(program);
    for (const std::string& line : NewStatsLines(log, offset)) {
      samples.push_back(
          {static_cast<uint64_t>(FieldAfter(line, "decoded")), FieldAfter(line, "latency-ms"), cpu});
      round.latencyMs.push_back(samples.back().latencyMs);
    }
  }
  round.pacedMs = (CpuSeconds(pacedUsage) * 1000.0 - plainStartupMs) / (static_cast<double>(frames) - 1.0);
  round.peakMb = static_cast<double>(PeakKb(program)) / 1024.0;
  kill(program, SIGTERM);
  kill(sim, SIGTERM);
  WaitCpuSeconds(program);
  WaitCpuSeconds(sim);

  if (samples.size() >= 2 && samples.back().decoded > samples.front().decoded) {
    const double decoded = static_cast<double>(samples.back().decoded - samples.front().decoded);
    round.programMs = (samples.back().cpuSeconds - samples.front().cpuSeconds) * 1000.0 / decoded;
    round.framesPerSecond = decoded / static_cast<double>(samples.size() - 1);
  }
  return round;
}

// The bare viewer's CPU milliseconds per frame: the payloads of `captured` served paced on a
// thread of this process, the viewer's CPU read once it has settled and once the last frame is
// in, divided by the frames sent in between.
double MeasureViewerRound(const std::string& captured) {
  std::promise<void> listening;
  std::atomic<size_t> sent{0};
  std::thread server([&] {
    ServeStream(
        {kViewerServer, 5555, captured, 0, true}, [&] { listening.set_value(); }, &sent);
  });
  listening.get_future().wait();
  const pid_t viewer = Spawn(
      {"gst-launch-1.0", "-q", "tcpclientsrc", std::string("host=") + kViewerServer, "port=5555", "!",
       "h264parse", "!", "avdec_h264", "!", "videoconvert", "!", "videoscale", "!",
       "video/x-raw,width=" + std::to_string(kPictureWidth) + ",height=" + std::to_string(kPictureHeight),
       "!", "ximagesink"});
  while (sent < kViewerWarmUpFrames) std::this_thread::sleep_for(5ms);
  const size_t firstFrame = sent;
  const double firstCpu = ProcessCpuSeconds(viewer);
  server.join();  // the last frame and 300 ms
  const double lastCpu = ProcessCpuSeconds(viewer);
  const size_t frames = sent - firstFrame;
  kill(viewer, SIGTERM);
  WaitCpuSeconds(viewer);
  return frames > 0 ? (lastCpu - firstCpu) * 1000.0 / static_cast<double>(frames) : 0;
}

}  // namespace

int main() {
  const std::string captured = std::string(ORNIX_FIXTURES_DIR) + "/video-h264-517frames.pave";
  const std::string payloads = std::string(ORNIX_FIXTURES_DIR) + "/video-h264-517frames.payloads.h264";
  const std::string folder = "/tmp/ornix-program-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/onscreendisp.ini") << "Show=1\r\n";  // the panel over the picture
  int status = 0;
  waitpid(Spawn({"gst-inspect-1.0", "--exists", "ximagesink"}), &status, 0);
  if (status != 0) {
    std::fprintf(stderr, "the bare viewer needs ximagesink (gstreamer1.0-x)\n");
    return 1;
  }
  const XDisplay display;
  if (display.Name().empty()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  setenv("DISPLAY", display.Name().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("XDG_VIDEOS_DIR", (folder + "/videos").c_str(), 1);  // the recordings

  const std::string stream = ReadFile(captured);
  const size_t frames = testing::WalkChain(stream).size();
  const int intervalUs = MeanFrameIntervalUs(stream);
  const double startupMs = PlainDecodeStartupMs(payloads);
  std::vector<Round> rounds, recording;
  std::vector<double> viewerMs;
  for (int i = 0; i < kRounds; ++i) {
    rounds.push_back(MeasureRound(folder, captured, payloads, frames, intervalUs, startupMs, false));
    viewerMs.push_back(MeasureViewerRound(captured));
    recording.push_back(MeasureRound(folder, captured, payloads, frames, intervalUs, startupMs, true));
  }
  const double backToBackMs = BackToBackMsPerFrame(payloads, startupMs, frames);
  size_t recordings = 0;
  for (const auto& file : std::filesystem::recursive_directory_iterator(folder + "/videos"))
    recordings += file.path().extension() == ".mkv" && file.file_size() > 0;
  std::filesystem::remove_all(folder);

  std::vector<double> program, paced, rate, latency, peak;
  for (const Round& round : rounds) {
    program.push_back(round.programMs);
    paced.push_back(round.pacedMs);
    rate.push_back(round.framesPerSecond);
    peak.push_back(round.peakMb);
    latency.insert(latency.end(), round.latencyMs.begin(), round.latencyMs.end());
  }
  std::vector<double> recordingMs, recordingRatio, recordingLatency;
  for (size_t i = 0; i < recording.size(); ++i) {
    recordingMs.push_back(recording[i].programMs);
    recordingRatio.push_back(recording[i].programMs / rounds[i].programMs);
    recordingLatency.insert(recordingLatency.end(), recording[i].latencyMs.begin(),
                            recording[i].latencyMs.end());
  }
  std::printf("ornix-flight flying ornix-sim replaying the captured 640x360 H.264 stream, %d rounds\n",
              kRounds);
  std::printf("  pictures decoded per second: %.1f (the stream: %.1f)\n", Median(rate), 1e6 / intervalUs);
  std::printf("  latency arrival->painted, the program's per-second medians: median %.2f ms, max %.2f ms\n",
              Median(latency), Percentile(latency, 100));
  std::printf("  CPU per frame (plain start-up of %.0f ms left out):\n", startupMs);
  PrintCpuComparison("whole program with video running", program, paced, backToBackMs);
  const PairedRatio viewerRatio = PairedRatios(program, viewerMs);
  std::printf(
      "    bare viewer to %dx%d on the same display %.2f ms (rounds alternating)  ratio %.2f (rounds %.2f "
      "to %.2f; target <= 1.0)\n",
      kPictureWidth, kPictureHeight, Median(viewerMs), viewerRatio.median, viewerRatio.lowest,
      viewerRatio.highest);
  std::printf("    rounds: program");
  for (const double ms : program) std::printf(" %.2f", ms);
  std::printf(" ms; viewer");
  for (const double ms : viewerMs) std::printf(" %.2f", ms);
  std::printf(" ms\n");
  std::printf("  peak memory of the program: %.1f MB (target < 250)\n", Median(peak));
  std::printf("  recording the video (%zu files written):\n", recordings);
  std::printf("    CPU per frame %.3f ms against %.3f ms not recording: ratio %.3f (target < 1.10)\n",
              Median(recordingMs), Median(program), Median(recordingRatio));
  std::printf("    latency median %.2f ms against %.2f ms not recording: %+.2f ms (target within 0.5 ms)\n",
              Median(recordingLatency), Median(latency), Median(recordingLatency) - Median(latency));
  return 0;
}
