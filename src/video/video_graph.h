#pragma once
// The video pipeline of the main window: live source, the decoder the registry ranks highest for
// the stream, picture adjustments, and a sink that hands each picture to the picture target
// (the video window).
// Built anew at each video start and completed when the first frame has told the format.

#include <cstdint>
#include <memory>
#include <string>

#include "video/live_video.h"
#include "video/video_stats.h"

namespace ornix {

class DebugLog;
class PictureTarget;

// Window thread only. Also the renderer side of the picture adjustments.
class VideoGraph final : public LiveVideo {
 public:
  VideoGraph(PictureTarget& VideoWindow1, DebugLog& log);
  // Stops the video and waits for its worker's jobs: the pipelines being taken down and the
  // decoders being loaded (they never need this thread).
  ~VideoGraph() override;
  VideoGraph(const VideoGraph&) = delete;
  VideoGraph& operator=(const VideoGraph&) = delete;

  // Video start (or restart): the running pipeline is stopped and released on a worker thread,
  // a fresh source connects to `address` ("host:port") on its own thread and a fresh pipeline
  // holds it. Events of this source reach `onEvent` on the window thread (those of older sources
  // are dropped). Returns an error text ending in " ($code)." when a pipeline call fails.
  std::string BStartVideo(const std::string& address, WindowDispatcher& dispatcher,
                          SocketEventHandler onEvent) override;

  // The main window's handling of a video socket event: its log line, and on SOCK_DATA the
  // completion of the graph.
  VideoSocketResult WMVideoSocket(SocketEvent code) override;

  // Decoder, picture adjustments and sink after the source, then playing. Empty on success.
  std::string CompleteGraph();

  // Once a second: the statistics line while the video runs, and a line for the frames skipped
  // for a damaged header since the last call (such frames may keep the video from ever starting).
  void LogStats() override;

  bool Running() const override;
  VideoFormat Format() const override;  // the running stream's

  // The next decoded picture, at its full size, to `request`. False while no video runs.
  bool RequestSnapshot(SnapshotRequest request) override;
  // Every frame the running source accepts from now on also goes to `recorder`, on the reception
  // thread, until StopRecording or the next video start. False while no video runs.
  bool StartRecording(std::shared_ptr<FrameSink> recorder) override;
  void StopRecording() override;
  std::string DecoderName() const;  // the decoder element's factory, once the graph is complete
  VideoStats Stats();

  // PictureAdjuster: the running pipeline's videobalance.
  bool HasRenderer() override;
  std::optional<AdjustmentRange> GetRange(PictureAdjustment adjustment) override;
  void Set(PictureAdjustment adjustment, float value) override;

 private:
  struct Pipeline;
  class Worker;
  void Retire();

  PictureTarget& VideoWindow1;
  DebugLog& log_;
  std::unique_ptr<Worker> worker_;
  std::unique_ptr<Pipeline> current_;
};

}  // namespace ornix
