#pragma once
// The live source: the drone's compressed frames enter the media pipeline through an appsrc,
// one buffer per frame, as the reception thread cuts them from the stream.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "base/socket_event.h"
#include "video/frame_gate.h"
#include "video/frame_sink.h"

typedef struct _GstElement GstElement;
typedef struct _GstCaps GstCaps;

namespace ornix {

class VideoReceiver;
class WindowDispatcher;

// Each buffer carries the moment its frame's last byte was read, as a reference time stamp under
// these caps; the decoder passes it on to the picture. Not a new reference.
GstCaps* ArrivalTimeCaps();

// The part of the source that the reception thread calls. Shared between the source and that
// thread, so a thread still delivering after the source is gone touches nothing freed.
class LiveSourceOutput final : public FrameSink {
 public:
  LiveSourceOutput();
  ~LiveSourceOutput() override;
  LiveSourceOutput(const LiveSourceOutput&) = delete;
  LiveSourceOutput& operator=(const LiveSourceOutput&) = delete;

  // Reception thread: one buffer per frame, the bytes copied once, no time stamps; dropped while
  // the pipeline is not playing. `arrivalNs` travels with the frame to the picture; a frame that
  // is not a key frame is marked as a delta unit.
  void DeliverFrame(const uint8_t* bytes, size_t length, int64_t arrivalNs, bool keyFrame) override;
  // A key frame that arrives now.
  void DeliverFrame(const uint8_t* bytes, size_t length) override;

  // Window thread: the caps that tell the decoder what comes (after the first frame said it).
  void SetFormat(const VideoFormat& format);
  void SetPlaying(bool playing);
  // Any thread: a sink that also gets every frame pushed from now on (a recording); null for none.
  void SetRecorder(std::shared_ptr<FrameSink> recorder);

  GstElement* AppSrc() const { return appsrc_; }
  uint64_t DeliveredCount() const { return delivered_; }
  uint64_t DroppedCount() const { return dropped_; }

 private:
  // Guards the caps and the fill-and-push step, so a frame is never pushed while the caps change.
  std::mutex StreamLock;
  GstElement* appsrc_;
  bool playing_ = false;
  std::shared_ptr<FrameSink> recorder_;
  std::atomic<uint64_t> delivered_{0};
  std::atomic<uint64_t> dropped_{0};
};

// One source per video start: its receiver connects to the drone on its own thread at once, and
// learns the stream's format from the first complete frame.
class TBCH264LiveSource {
 public:
  // Connection events go to `onEvent` on the window thread through `dispatcher`.
  TBCH264LiveSource(WindowDispatcher& dispatcher, SocketEventHandler onEvent);
  // Stops reception; the thread ends by itself.
  ~TBCH264LiveSource();
  TBCH264LiveSource(const TBCH264LiveSource&) = delete;
  TBCH264LiveSource& operator=(const TBCH264LiveSource&) = delete;

  // "host:port"; false, with nothing changed, for any other text.
  bool SetAddress(const std::string& text);
  void StartReceiving();

  // Window thread, after the first frame was reported: offer the stream's own format.
  void ApplyFormat();
  VideoFormat Format() const;
  VideoReceptionCounts ReceptionCounts() const;

  LiveSourceOutput& Output() { return *OutputPin; }

 private:
  std::shared_ptr<LiveSourceOutput> OutputPin;
  std::unique_ptr<VideoReceiver> receiver_;
};

}  // namespace ornix
