#pragma once
// The floor under the program's video latency: the same decoder with the same settings, fed the
// same frames at the stream's pace through an appsrc, with nothing after it but an appsink. What
// the program adds on top (framing, hand-overs, conversion, scaling, the paint) is its latency
// minus this, a figure that moves far less with the machine's speed than either alone.

#include <string>
#include <vector>

namespace ornix::bench {

// Child mode: decodes the frames of the drone stream at `framedPath`, one every `intervalUs`,
// and writes each frame's push-to-decoded time in milliseconds to `outPath`, one per line.
// Exit status 0 when every frame came out.
int DecodeAlone(const std::string& framedPath, int intervalUs, const std::string& outPath);

// Runs DecodeAlone in a child process of `self` (whose main hands "--decode-alone" to
// RunChildMode) and returns its times; empty, with a line on standard error, when it failed.
std::vector<double> DecoderAloneLatenciesMs(const char* self, const std::string& framedPath, int intervalUs);

}  // namespace ornix::bench
