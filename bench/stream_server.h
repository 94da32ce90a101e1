#pragma once
// The drone's side of the video benchmarks: a paced TCP server of a recorded stream, and the
// synthetic 720p stream encoded on the spot. Both run in child processes (or a thread), so that
// neither counts in the CPU time or memory of what is measured.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ornix::bench {

struct ServedStream {
  std::string host;
  uint16_t port = 5555;
  std::string framedPath;     // headers and payloads, as the drone frames them
  int fixedMs = 0;            // pace: every fixedMs, or by the frames' own time stamps when 0
  bool payloadsOnly = false;  // the bare H.264 byte stream, for a plain viewer
  int repeat = 1;             // times the whole stream is sent, one after the other
};

// Serves the stream once to the first client, each frame in one write, then closes. `listening`
// runs once clients can connect; `sent`, when given, counts the frames written. 0 when every
// frame was written.
int ServeStream(const ServedStream& stream, const std::function<void()>& listening,
                std::atomic<size_t>* sent = nullptr);

// A benchmark program's child modes: "--serve HOST PORT FRAMED FIXED_MS PAYLOADS_ONLY REPEAT" serves
// a stream (writing "READY" and a line end to standard output once listening), "--encode FRAMED PAYLOADS
// WIDTH HEIGHT COUNT" writes the synthetic stream (framed as the drone frames it, and its bare payloads),
// "--decode-alone FRAMED INTERVAL_US OUT" times the decoder alone (decoder_alone.h). The child's exit
// status, or -1 when `argv` names no child mode.
int RunChildMode(int argc, char** argv);
// Arguments that run `self` as the server of `stream`.
std::vector<std::string> ServeCommand(const char* self, const ServedStream& stream);
// Encodes the synthetic stream (x264 zerolatency, 4 Mbit/s, a key frame a second) with `self`
// in a child process. False when that failed.
bool EncodeSynthetic(const char* self, const std::string& framedPath, const std::string& payloadPath,
                     int width, int height, int count);

}  // namespace ornix::bench
