#pragma once
// The receiving half of the live video source: a thread of its own that connects to the drone's
// video port, cuts the stream into frames, learns the stream's format from the first complete
// frame and hands every frame that can be decoded to the source's output.

#include <cstdint>
#include <memory>
#include <string>

#include "base/socket_event.h"
#include "base/window_dispatcher.h"
#include "video/frame_gate.h"
#include "video/frame_sink.h"

namespace ornix {

class VideoReceiver {
 public:
  static constexpr size_t kReadSize = 30000;
  static constexpr const char* kThreadName = "T5555v";

  // Connection events (SOCK_CONNECTING, SOCK_CONNECTED, SOCK_DISCONNECTED, and SOCK_DATA once,
  // when the first complete frame has set the format) go to `onEvent` on the window thread;
  // the thread waits until each one has been handled. `sink` gets every accepted frame on the
  // reception thread.
  VideoReceiver(std::shared_ptr<FrameSink> sink, WindowDispatcher& window, SocketEventHandler onEvent);
  // A receiver that tells no window about anything: it only receives and delivers.
  explicit VideoReceiver(std::shared_ptr<FrameSink> sink);
  // Stops (see Stop). Window thread.
  ~VideoReceiver();
  VideoReceiver(const VideoReceiver&) = delete;
  VideoReceiver& operator=(const VideoReceiver&) = delete;

  // "host:port": the host is the text before the first ":", the port the decimal number after
  // it. A text without ":" or whose port is not a number in 0..65535 changes nothing and gives
  // false, as does any call once receiving has started.
  bool SetAddress(const std::string& text);
  // Starts the reception thread, once; later calls do nothing.
  void StartReceiving();
  // Window thread. From its return on, the sink is not called again, no event reaches `onEvent`
  // and no new connection is made; the thread ends by itself. Waits only for a delivery in
  // progress (which never waits for the window thread), never for a hand-over.
  void Stop();

  const std::string& Host() const { return host_; }
  uint16_t Port() const { return port_; }
  // Any thread. The stream's format: the defaults until the first complete frame, then that
  // frame's, for the life of this receiver.
  VideoFormat Format() const;
  // Any thread. Counts since this receiver started.
  VideoReceptionCounts Counts() const;

 private:
  struct State;
  static void RunThread(State& s);
  static bool ReadFrames(State& s, int fd);
  static bool OnFrame(State& s, const Frame& frame);

  std::string host_;
  uint16_t port_;
  bool stopped_ = false;
  std::shared_ptr<State> state_;
};

}  // namespace ornix
