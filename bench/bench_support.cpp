/*
 * Helpers shared by the benchmark programs: CPU time and page faults of this process and its
 * children, child processes with an optional ready handshake, and gst-launch pipelines that
 * plainly decode an H.264 payload file. Spawn forks and execs, and WaitCpuSeconds reaps the child
 * and returns its CPU time. PlainDecodeSeconds chains the two around PlainDecode's argument list
 * and takes the median of several runs, which the start-up and back-to-back figures build on.
 * PrintCpuComparison reports a program's per-round milliseconds against a paced plain decode
 * through PairedRatios.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "video/frame_latency.h"
#include "video/frame_streams.h"

namespace ornix::bench {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

double CpuSeconds(const rusage& usage) {
  // Seconds and microseconds are summed separately, so a microsecond sum over one million (0.7 s +
  // 0.6 s gives 1300000 us) still comes out as 1.3 s after the division.
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double SelfCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return CpuSeconds(usage);
}

long SelfPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Counts minor faults (no disk read) together with major ones.
  return usage.ru_minflt + usage.ru_majflt;
}

double ProcessCpuSeconds(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name in parentheses may itself hold spaces or ')', so the last ')' marks its end;
  // the fields after it begin with field 3.
  const size_t close = stat.rfind(')');
  // 0 when the file could not be read, for example when the process has gone.
  if (close == std::string::npos) return 0;
  // The +2 skips the ')' and the space after it.
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  double ticks = 0;
  // Fields 14 and 15 are user and system time in clock ticks: with 100 ticks a second, 230 + 20
  // ticks give 2.5 s.
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

pid_t Spawn(std::vector<std::string> arguments, int readyFd) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    // The pipe's write end takes the place of readyFd, so the child's first line there reaches the
    // parent's read loop below.
    if (readyFd >= 0) dup2(pipeFds[1], readyFd);
    // Standard output goes to /dev/null unless it is the ready descriptor, which must stay on the
    // pipe.
    if (readyFd != STDOUT_FILENO) dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
    close(pipeFds[0]);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // 127 on exec failure, the status shells report for a command not found.
    _exit(127);
  }
  // The parent drops its write end so that, if the child exits before a newline, read returns 0
  // and the wait ends.
  close(pipeFds[1]);
  if (readyFd >= 0) {
    char byte = 0;
    while (read(pipeFds[0], &byte, 1) == 1 && byte != '\n') {
    }
  }
  close(pipeFds[0]);
  return pid;
}

double WaitCpuSeconds(pid_t pid, int* status) {
  rusage usage{};
  int ignored = 0;
  wait4(pid, status ? status : &ignored, 0, &usage);
  return CpuSeconds(usage);
}

std::vector<std::string> PlainDecode(const std::string& payloadPath, const std::string& before) {
  std::vector<std::string> arguments = {"gst-launch-1.0", "-q", "filesrc", "location=" + payloadPath, "!",
                                        "h264parse",      "!"};
  // With before "identity eos-after=1" the list runs h264parse ! identity eos-after=1 ! avdec_h264
  // ! fakesink; an empty before adds no second '!' and joins h264parse straight to the decoder.
  std::istringstream words(before);
  for (std::string word; words >> word;) arguments.push_back(word);
  if (!before.empty()) arguments.push_back("!");
  for (const char* word : {"avdec_h264", "!", "fakesink"}) arguments.push_back(word);
  return arguments;
}

std::vector<std::string> PacedPlainDecode(const std::string& payloadPath, int intervalUs) {
  return PlainDecode(payloadPath, "identity sleep-time=" + std::to_string(intervalUs));
}

double PlainDecodeSeconds(const std::string& payloadPath, const std::string& before, int runs) {
  std::vector<double> seconds;
  // Each run is spawned and reaped before the next, so runs never overlap.
  for (int i = 0; i < runs; ++i) seconds.push_back(WaitCpuSeconds(Spawn(PlainDecode(payloadPath, before))));
  return Percentile(seconds, 50);
}

int MeanFrameIntervalUs(const std::string& framed) {
  const auto frames = testing::WalkChain(framed);
  if (frames.size() < 2) return 0;
  const testing::ChainedFrame& beforeLast = frames[frames.size() - 2];
  // The second-to-last payload ends where the last header starts, and each header holds its time
  // stamp at byte 24: 3 frames stamped 0, 33 and 66 ms give 66 * 1000 / 2 = 33000 us.
  const size_t lastHeader = beforeLast.payloadOffset + beforeLast.payloadSize;
  const double spanMs =
      testing::ReadLittleEndian(framed, lastHeader + 24, 4) - testing::ReadLittleEndian(framed, 24, 4);
  return static_cast<int>(spanMs * 1000.0 / static_cast<double>(frames.size() - 1));
}

PairedRatio PairedRatios(const std::vector<double>& program, const std::vector<double>& plain) {
  std::vector<double> ratios;
  // Only indices both vectors have are paired.
  for (size_t i = 0; i < program.size() && i < plain.size(); ++i)
    if (plain[i] > 0 && program[i] > 0) ratios.push_back(program[i] / plain[i]);
  if (ratios.empty()) return {};
  return {Percentile(ratios, 50), Percentile(ratios, 0), Percentile(ratios, 100)};
}

double Median(std::vector<double> values) { return Percentile(std::move(values), 50); }

double BackToBackMsPerFrame(const std::string& payloadPath, double startupMs, size_t frames) {
  // The start-up run decodes one frame, which leaves frames - 1: 3000 ms in total, 300 ms start-up
  // and 301 frames give 2700 / 300 = 9 ms a frame.
  return (PlainDecodeSeconds(payloadPath, "", 3) * 1000.0 - startupMs) / (static_cast<double>(frames) - 1.0);
}

void PrintCpuComparison(const char* programName, const std::vector<double>& programMs,
                        const std::vector<double>& pacedMs, double backToBackMs) {
  const double program = Median(programMs);
  const PairedRatio ratio = PairedRatios(programMs, pacedMs);
  std::printf("    %-37s %.2f ms\n", programName, program);
  std::printf(
      "    plain decode fed at the stream's pace %.2f ms (run alongside)  ratio %.2f (rounds %.2f to %.2f; "
      "target < 2)\n",
      Median(pacedMs), ratio.median, ratio.lowest, ratio.highest);
  std::printf("    plain decode back to back             %.2f ms                  ratio %.2f\n", backToBackMs,
              backToBackMs > 0 ? program / backToBackMs : 0);
}

double PlainDecodeStartupMs(const std::string& payloadPath) {
  // identity eos-after=1 ends the stream after its first buffer, so the run is start-up plus one
  // frame.
  return PlainDecodeSeconds(payloadPath, "identity eos-after=1", 5) * 1000.0;
}

}  // namespace ornix::bench
