/*
 * Runs the drone's side of the video benchmarks and dispatches a benchmark binary's child modes.
 * ServeStream walks a framed stream, accepts one TCP client and writes each frame, with its header
 * or payload only, when its time stamp or a fixed interval says, for as many passes as asked.
 * ServeCommand and RunChildMode are the two ends of one argument list, so their order must match.
 * EncodeSynthetic runs the --encode mode in a child, which writes both the framed stream and its
 * bare payloads.
 */
#include "stream_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "bench_support.h"
#include "decoder_alone.h"
#include "video/encoded_stream.h"
#include "video/frame_streams.h"

namespace ornix::bench {
namespace {

using namespace std::chrono_literals;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool SendAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    // MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE that would
    // end the server.
    const ssize_t n = send(fd, bytes, length, MSG_NOSIGNAL);
    // A short write advances the pointer and sends the rest; 0 or an error gives up.
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

int Encode(const std::string& framedPath, const std::string& payloadPath, int width, int height, int count) {
  const auto encoded = testing::EncodeTestPicture(
      "x264enc tune=zerolatency speed-preset=veryfast bitrate=4000 key-int-max=30 ! "
      "video/x-h264,stream-format=byte-stream,alignment=au,profile=constrained-baseline",
      width, height, count);
  std::string payloads;
  // The bare stream is the payloads back to back, as gst-launch's filesrc reads them.
  for (const auto& frame : encoded) payloads += frame.payload;
  WriteFile(framedPath, testing::FrameEncodedStream(encoded, 4, width, height));
  WriteFile(payloadPath, payloads);
  // 1 when the encoder produced a different number of frames than asked; both files are written
  // anyway.
  return encoded.size() == static_cast<size_t>(count) ? 0 : 1;
}

}  // namespace

int ServeStream(const ServedStream& served, const std::function<void()>& listening,
                std::atomic<size_t>* sent) {
  const std::string stream = ReadFile(served.framedPath);
  const auto frames = testing::WalkChain(stream);
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(served.port);
  inet_pton(AF_INET, served.host.c_str(), &address.sin_addr);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0) {
    std::perror("serve: bind");
    return 1;
  }
  listening();
  const int fd = accept(listener, nullptr, nullptr);
  // TCP_NODELAY sends each frame as soon as it is written instead of holding a small tail back to
  // coalesce it.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::this_thread::sleep_for(200ms);  // a program completes its graph on the first frame
  // Every frame is due at start plus its offset, so pacing does not drift with the time sends
  // take.
  auto start = std::chrono::steady_clock::now();
  const uint32_t firstStamp = testing::ReadLittleEndian(stream, 24, 4);
  int status = 0;
  for (int repeat = 0; repeat < served.repeat && status == 0; ++repeat) {
    size_t at = 0;
    uint32_t offsetMs = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      // `at` is the start of frame i's header (the previous payload's end, 0 for the first), so
      // the stamp at at + 24 is frame i's, taken relative to the first frame's stamp.
      offsetMs = served.fixedMs ? static_cast<uint32_t>(i * served.fixedMs)
                                : testing::ReadLittleEndian(stream, at + 24, 4) - firstStamp;
      std::this_thread::sleep_until(start + std::chrono::milliseconds(offsetMs));
      // With payloadsOnly the write starts at the payload and skips the header.
      const size_t from = served.payloadsOnly ? frames[i].payloadOffset : at;
      at = frames[i].payloadOffset + frames[i].payloadSize;
      if (!SendAll(fd, stream.data() + from, at - from)) {
        status = 1;
        break;
      }
      // Counted only once the whole frame was written.
      if (sent) ++*sent;
    }
    // The next pass starts a frame interval after this one's last frame.
    start += std::chrono::milliseconds(offsetMs + (served.fixedMs ? served.fixedMs : 33));
  }
  std::this_thread::sleep_for(300ms);
  close(fd);
  close(listener);
  return status;
}

std::vector<std::string> ServeCommand(const char* self, const ServedStream& stream) {
  // The order must match the --serve parse in RunChildMode: host, port, path, fixedMs,
  // payloadsOnly, repeat.
  return {self,
          "--serve",
          stream.host,
          std::to_string(stream.port),
          stream.framedPath,
          std::to_string(stream.fixedMs),
          stream.payloadsOnly ? "1" : "0",
          std::to_string(stream.repeat)};
}

int RunChildMode(int argc, char** argv) {
  // argc counts the program and the flag, so eight means six values.
  if (argc == 8 && std::strcmp(argv[1], "--serve") == 0)
    return ServeStream({argv[2], static_cast<uint16_t>(std::atoi(argv[3])), argv[4], std::atoi(argv[5]),
                        std::atoi(argv[6]) != 0, std::atoi(argv[7])},
                       [] {
                         std::printf("READY\n");
                         // Flushed because standard output into a pipe is block-buffered; without
                         // it a parent waiting in Spawn for this line would stay blocked.
                         std::fflush(stdout);
                       });
  if (argc == 7 && std::strcmp(argv[1], "--encode") == 0)
    return Encode(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
  if (argc == 5 && std::strcmp(argv[1], "--decode-alone") == 0)
    return DecodeAlone(argv[2], std::atoi(argv[3]), argv[4]);
  // -1 tells main to go on as the benchmark itself.
  return -1;
}

bool EncodeSynthetic(const char* self, const std::string& framedPath, const std::string& payloadPath,
                     int width, int height, int count) {
  int status = 0;
  waitpid(Spawn({self, "--encode", framedPath, payloadPath, std::to_string(width), std::to_string(height),
                 std::to_string(count)}),
          &status, 0);
  // status holds the raw wait status, 0 only for a normal exit with code 0.
  return status == 0;
}

}  // namespace ornix::bench
