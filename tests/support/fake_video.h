#pragma once
// The live video as a window test sees it: where the window started it, and the events of its
// source handed to the window when the test says. No pipeline: the first frame "starts" it, and
// it has nothing to record or take a picture of.

#include <string>
#include <vector>

#include "video/live_video.h"

namespace ornix::testing {

class FakeVideo final : public LiveVideo {
 public:
  std::vector<std::string> starts;  // the address of each start
  bool running = false;

  // The running source's receiver hands `code` over to the window thread.
  void Deliver(SocketEvent code) { onEvent_(code); }

  std::string BStartVideo(const std::string& address, WindowDispatcher&,
                          SocketEventHandler onEvent) override {
    starts.push_back(address);
    onEvent_ = std::move(onEvent);
    running = false;
    return "";
  }
  VideoSocketResult WMVideoSocket(SocketEvent code) override {
    if (code != SOCK_DATA || running) return {};
    running = true;
    return {.graphStarted = true, .error = ""};
  }
  void LogStats() override {}

  bool Running() const override { return running; }
  VideoFormat Format() const override { return {}; }
  bool RequestSnapshot(SnapshotRequest) override { return false; }
  bool StartRecording(std::shared_ptr<FrameSink>) override { return false; }
  void StopRecording() override {}

  bool HasRenderer() override { return running; }
  std::optional<AdjustmentRange> GetRange(PictureAdjustment) override {
    if (!running) return std::nullopt;
    return AdjustmentRange{.minimum = -1, .maximum = 1, .defaultValue = 0};
  }
  void Set(PictureAdjustment, float) override {}

 private:
  SocketEventHandler onEvent_;
};

}  // namespace ornix::testing
