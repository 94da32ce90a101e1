#pragma once
// What the benchmark programs share: child processes and their CPU time, and the plain decode
// that the video figures are compared with.

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace ornix::bench {

std::string ReadFile(const std::string& path);

double CpuSeconds(const rusage& usage);
double SelfCpuSeconds();
long SelfPageFaults();
// User + system CPU seconds of a running process, from /proc (10 ms steps).
double ProcessCpuSeconds(pid_t pid);

// Runs `arguments` as a child, its standard output discarded. With `readyFd` (STDOUT_FILENO or
// STDERR_FILENO) the call returns once the child has written its first line there; anything the
// child writes there later is lost.
pid_t Spawn(std::vector<std::string> arguments, int readyFd = -1);
// Waits for the child; its CPU seconds.
double WaitCpuSeconds(pid_t pid, int* status = nullptr);

// A plain decode of the H.264 payloads in `payloadPath` by gst-launch (filesrc, h264parse,
// avdec_h264, fakesink), with the words of `before` inserted ahead of the decoder.
std::vector<std::string> PlainDecode(const std::string& payloadPath, const std::string& before = "");
// The same, fed one frame every `intervalUs` like a live stream.
std::vector<std::string> PacedPlainDecode(const std::string& payloadPath, int intervalUs);
// CPU seconds of a plain decode, the median of `runs` runs: start-up alone varies by tens of
// milliseconds from run to run on a busy machine.
double PlainDecodeSeconds(const std::string& payloadPath, const std::string& before, int runs);
// The mean interval between the frames of a drone stream (`framed`: headers and payloads), from
// their time stamps.
int MeanFrameIntervalUs(const std::string& framed);

double Median(std::vector<double> values);

// CPU milliseconds per frame of a plain decode back to back (median of three runs), its start-up
// left out.
double BackToBackMsPerFrame(const std::string& payloadPath, double startupMs, size_t frames);

// Prints the CPU comparison: `programMs` and `pacedMs` per round (side by side), `backToBackMs`.
void PrintCpuComparison(const char* programName, const std::vector<double>& programMs,
                        const std::vector<double>& pacedMs, double backToBackMs);

// Per-round ratios of `program` to `plain` (measured side by side, so that the machine's ups and
// downs cancel): their median and range. A round where either measured nothing is left out.
struct PairedRatio {
  double median = 0, lowest = 0, highest = 0;
};
PairedRatio PairedRatios(const std::vector<double>& program, const std::vector<double>& plain);

// CPU milliseconds of the plain decode's start-up: a 1-frame run, median of five.
double PlainDecodeStartupMs(const std::string& payloadPath);

}  // namespace ornix::bench
