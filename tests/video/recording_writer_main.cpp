// A program that records part of the captured stream, with the figures "figures I" shown 1 ms
// after every fourth frame I, and then waits to be killed: the recording test kills it with
// SIGKILL and plays what it left. Prints "written N" once N frames are in the file. Arguments:
// the file, the count of frames.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "recorded_file.h"
#include "video/stream_recorder.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string path = argv[1];
  const size_t count = std::strtoul(argv[2], nullptr, 10);
  const std::vector<ornix::testing::CapturedFrame> frames = ornix::testing::CapturedH264Frames();
  ornix::VideoFormat format;
  format.VideoWidth = 640;
  format.VideoHeight = 360;
  ornix::StreamRecorder recorder(path, format);
  if (recorder.Failed()) return 1;
  constexpr int64_t kFrameNs = 33'333'333;
  for (size_t i = 0; i < count && i < frames.size(); ++i) {
    const auto& frame = frames[i];
    recorder.DeliverFrame(reinterpret_cast<const uint8_t*>(frame.bytes.data()), frame.bytes.size(),
                          static_cast<int64_t>(i) * kFrameNs, frame.keyFrame);
    if (i % 4 == 0)
      recorder.ShowFlightData("figures " + std::to_string(i), static_cast<int64_t>(i) * kFrameNs + 1'000'000);
    while (recorder.FramesWritten() <= i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The muxer has had every frame; the file stops growing once it has written them.
  for (uintmax_t size = 0; size != std::filesystem::file_size(path);) {
    size = std::filesystem::file_size(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::printf("written %zu\n", static_cast<size_t>(recorder.FramesWritten()));
  std::fflush(stdout);
  for (;;) pause();
}
