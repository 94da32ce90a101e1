// Arbitrary bytes as a recording the flight replay reads: the Matroska reader and the conversion
// back to the drone's frames must never read outside the file, and whatever they make of it must
// be frames the program's own framing accepts (a whole header that names its payload's size).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "sim/pave_header.h"
#include "sim/recorded_video.h"

using ornix::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ornix::sim::MatroskaVideo video;
  std::string error;
  if (!ornix::sim::ParseMatroskaVideo(bytes, &video, &error)) {
    Check(!error.empty());
    return 0;
  }
  size_t held = 0;
  for (const ornix::sim::MatroskaFrame& frame : video.frames) {
    Check(frame.timeMs >= 0);
    held += frame.bytes.size();
  }
  Check(held <= size);
  std::vector<ornix::sim::CapturedFrame> frames;
  if (!ornix::sim::RecordedFrames(video, 1000, &frames, &error)) return 0;
  Check(frames.size() <= video.frames.size());
  for (const ornix::sim::CapturedFrame& frame : frames) {
    Check(frame.header.size() == ornix::sim::kPaveHeaderSize && frame.header.compare(0, 4, "PaVE") == 0);
    Check(ornix::sim::ReadLe32(frame.header, 8) == frame.payload.size() && !frame.payload.empty());
    Check(frame.timestampMs >= 1000);
  }
  return 0;
}
