#pragma once
// What the windows need of the live video: the main window starts it and hands it the events of
// its source, the media controls record its stream and take snapshots of its picture, the Display
// window adjusts its picture. The program's is `VideoGraph` (video/video_graph.h); tests pass a
// fake. Window thread only.

#include <memory>
#include <string>

#include "base/socket_event.h"
#include "base/window_dispatcher.h"
#include "video/frame_sink.h"
#include "video/picture_adjust.h"
#include "video/picture_snapshot.h"

namespace ornix {

// What the window does after a video socket event.
struct VideoSocketResult {
  bool graphStarted = false;  // the pipeline runs now: set up the picture controls, enable the menus
  std::string error;          // a pipeline call failed: show this text
};

// The recording and the snapshots.
class VideoCapture {
 public:
  virtual ~VideoCapture() = default;
  virtual bool Running() const = 0;
  virtual VideoFormat Format() const = 0;  // the running stream's
  // The next decoded picture, at its full size, to `request`. False while no video runs.
  virtual bool RequestSnapshot(SnapshotRequest request) = 0;
  // Every frame the running source accepts from now on also goes to `recorder`, on the reception
  // thread, until StopRecording or the next video start. False while no video runs.
  virtual bool StartRecording(std::shared_ptr<FrameSink> recorder) = 0;
  virtual void StopRecording() = 0;
};

class LiveVideo : public VideoCapture, public PictureAdjuster {
 public:
  // Video start (or restart) from `address` ("host:port"): whatever ran stops, and the events of
  // the new source reach `onEvent` on the window thread through `dispatcher` (those of older
  // sources are dropped). Returns an error text when a pipeline call fails.
  virtual std::string BStartVideo(const std::string& address, WindowDispatcher& dispatcher,
                                  SocketEventHandler onEvent) = 0;
  // An event of the source: what the window shows or enables after it.
  virtual VideoSocketResult WMVideoSocket(SocketEvent code) = 0;
  // Once a second: the statistics line while the video runs.
  virtual void LogStats() = 0;
};

}  // namespace ornix
