#pragma once
// Records the live stream to a Matroska file as it was received, without decoding: the frames the
// reception thread delivers go into the recording pipeline's own queue (an appsrc, bounded here),
// whose streaming thread feeds a parser, the muxer and the file. Reception never waits for the disk.
// The flight figures shown while recording go beside the video as a subtitle track, through a
// second appsrc.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "video/flight_subtitles.h"
#include "video/frame_sink.h"
#include "video/recording_timeline.h"

namespace ornix {

class StreamRecorder final : public FrameSink {
 public:
  // About two seconds of the drone's largest stream: more waiting means the disk cannot keep up.
  static constexpr size_t kQueueBytes = 4 * 1024 * 1024;

  // Opens `path` for a stream of `format` and starts the pipeline. Failed() tells whether it could.
  StreamRecorder(const std::string& path, const VideoFormat& format);
  // Finishes the file with what has been queued (see Finish).
  ~StreamRecorder() override;
  StreamRecorder(const StreamRecorder&) = delete;
  StreamRecorder& operator=(const StreamRecorder&) = delete;

  // Reception thread: queued from the first key frame on, stamped with its arrival time; never
  // waits. A queue past kQueueBytes means the disk does not keep up: the recording fails.
  void DeliverFrame(const uint8_t* bytes, size_t length, int64_t arrivalNs, bool keyFrame) override;
  void DeliverFrame(const uint8_t* bytes, size_t length) override;

  // Any thread (the window's): the flight figures shown at `arrivalNs`, on the clock of the
  // frames' arrival times, as the subtitle track's next entry (see SubtitleTimeline); never waits.
  void ShowFlightData(std::string text, int64_t arrivalNs);

  // Takes no more frames, writes those queued and closes the file; waits for the pipeline.
  void Finish();

  // Any thread. Why the recording stopped by itself (the file could not be written, or the disk
  // did not keep up); empty while it is fine. Frames delivered after a failure are dropped.
  std::string Failure() const;
  bool Failed() const { return failed_; }
  const std::string& Path() const { return path_; }
  // Any thread: the arrival time (steady clock) of the file's first frame, once it has come.
  std::optional<int64_t> FirstFrameNs() const;
  // Frames taken from the queue into the parser and muxer so far.
  uint64_t FramesWritten() const { return written_; }

  // Any thread: the recording ends with `reason`; no more frames are taken.
  void Fail(const std::string& reason);
  void CountWritten() { ++written_; }

 private:
  struct Pipeline;

  // With pushLock_ held: the text stream beside the frame about to be queued; an entry onto it;
  // a gap on it from `fromNs` up to textDeclaredNs_.
  void FollowVideo(int64_t timestampNs);
  void PushText(const SubtitleEntry& entry);
  void DeclareText(int64_t fromNs);

  const std::string path_;
  std::unique_ptr<Pipeline> pipeline_;
  RecordingTimeline timeline_;  // reception thread only
  static constexpr int64_t kNoFrameYet = -1;
  std::atomic<int64_t> firstFrameNs_{kNoFrameYet};
  std::atomic<bool> failed_{false};
  mutable std::mutex failureLock_;
  std::string failure_;
  std::atomic<uint64_t> written_{0};
  std::mutex pushLock_;  // delivery against Finish: no frame after the end of the stream
  bool finished_ = false;
  SubtitleTimeline subtitles_;  // under pushLock_
  // The muxer writes a frame only once every track has passed its time, and the figures come a
  // few times a second at best, each once it has ended: gap events tell it that the text track
  // has nothing before this time, kept ahead of the video (one event a second, not one a frame).
  static constexpr int64_t kTextAheadNs = 1'000'000'000;
  int64_t textDeclaredNs_ = 0;  // under pushLock_
};

}  // namespace ornix
