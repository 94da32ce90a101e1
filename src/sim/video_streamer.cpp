/*
 * Serves the video port on its own thread. Other threads hand it new connections, resets, reboots
 * and drone snapshots through a mutex-guarded Requests value and wake it through an eventfd. Each
 * loop takes those requests, makes a frame when one is due, cuts it into pieces kPieceGapMs apart
 * and queues each piece to every connection at its time. Frames come from a flight's recorded
 * video when one is set, otherwise from a captured stream or the encoded test picture, and those
 * two only while someone is connected.
 */
#include "sim/video_streamer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ornix::sim {
namespace {

constexpr double kMinReplayGapMs = 1, kMaxReplayGapMs = 200;

}  // namespace

// Seeds seed + 1 and seed + 2 keep the cutter and random_ apart while both still repeat for a
// given option seed.
VideoStreamer::VideoStreamer(const FaultPlan& faults, SimTrace& trace, uint32_t seed,
                             std::chrono::steady_clock::time_point start,
                             std::shared_ptr<const CapturedStream> replay)
    : faults_(faults),
      trace_(trace),
      start_(start),
      replay_(std::move(replay)),
      cutter_(faults.splitFrames, faults.mergeFrames, seed + 1),
      random_(seed + 2) {}

// Descriptors added since the thread last took requests never reached peers_, so they are closed
// here.
VideoStreamer::~VideoStreamer() {
  Stop();
  std::lock_guard lock(mutex_);
  for (int fd : requests_.added) ::close(fd);
}

uint64_t VideoStreamer::NowMs() const {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
          .count());
}

void VideoStreamer::PlayFlightVideo(std::shared_ptr<const std::vector<CapturedFrame>> frames) {
  flightVideo_ = std::move(frames);
}

bool VideoStreamer::Start(std::string* error) {
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    *error = "cannot create the video thread's wake-up event";
    return false;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

// Without Start, or after an earlier Stop, the thread is not joinable and this returns at once.
void VideoStreamer::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  Wake();
  // The thread never waits for anyone else, so joining cannot deadlock.
  thread_.join();
  ::close(wakeFd_);
  wakeFd_ = -1;
}

void VideoStreamer::Wake() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void VideoStreamer::AddConnection(int fd) {
  std::lock_guard lock(mutex_);
  requests_.added.push_back(fd);
  // Before Start, wakeFd_ is -1 and the descriptor waits in requests_ for the thread's first pass.
  if (wakeFd_ >= 0) Wake();
}

void VideoStreamer::ResetConnections() {
  std::lock_guard lock(mutex_);
  requests_.reset = true;
  if (wakeFd_ >= 0) Wake();
}

// Descriptors still pending are closed at once rather than handed to peers, so none of them sees
// frames from after the reboot.
void VideoStreamer::Reboot() {
  std::lock_guard lock(mutex_);
  requests_.reboot = true;
  for (int fd : requests_.added) ::close(fd);
  requests_.added.clear();
  if (wakeFd_ >= 0) Wake();
}

void VideoStreamer::SetSnapshot(const DroneSnapshot& snapshot) {
  std::lock_guard lock(mutex_);
  requests_.snapshot = snapshot;
}

// Moves the pending requests out under the lock and acts on them outside it. The snapshot is
// carried into the fresh requests, so it persists until a newer one arrives. Reset aborts
// connections with a reset, and reboot closes them normally and restarts frame numbering and the
// replay. New connections are added after both, so one requested in the same round survives.
void VideoStreamer::TakeRequests() {
  Requests r;
  {
    std::lock_guard lock(mutex_);
    r = std::move(requests_);
    requests_ = Requests{{}, false, false, r.snapshot};
  }
  snapshot_ = r.snapshot;
  if (r.reset) {
    peers_.ResetAll();
    scheduled_.clear();
  }
  if (r.reboot) {
    peers_.CloseAll();
    scheduled_.clear();
    frameNumber_ = 1;
    replayIndex_ = 0;
  }
  for (int fd : r.added) peers_.Add(fd);
}

void VideoStreamer::Run() {
  // With flight video, timing follows the recording's own timestamps from its first frame;
  // otherwise the first frame is due at once.
  nextFrameMs_ = flightVideo_ && !flightVideo_->empty() ? flightVideo_->front().timestampMs
                                                        : static_cast<double>(NowMs());
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    TakeRequests();
    double now = static_cast<double>(NowMs());
    if (now >= nextFrameMs_) ProduceFrame(now);
    // Pieces whose time has come go out in order; later ones wait for a later pass.
    while (!scheduled_.empty() && scheduled_.front().first <= now) {
      peers_.QueueToAll(scheduled_.front().second);
      scheduled_.pop_front();
    }
    // With nobody connected, pending pieces are dropped and the cutter and encoder start over for
    // the next connection.
    if (peers_.size() == 0) {
      scheduled_.clear();
      cutter_.Reset();
      encoder_.reset();  // the next viewer starts on a key frame
    }

    double wake = nextFrameMs_;
    if (!scheduled_.empty()) wake = std::min(wake, scheduled_.front().first);
    std::vector<pollfd> entries{{wakeFd_, POLLIN, 0}};
    peers_.AppendPollEntries(entries);
    // Sleeps until the next frame or piece, clamped to 0..1000 ms; a frame due 12.3 ms away gives
    // a 13 ms timeout.
    const int timeout = std::clamp(static_cast<int>(std::ceil(wake - now)), 0, 1000);
    if (::poll(entries.data(), entries.size(), timeout) > 0) {
      // Reading resets the eventfd counter, otherwise poll would keep returning at once.
      if (entries[0].revents & POLLIN) {
        uint64_t count;
        [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
      }
      if (peers_.Service(entries) > 0)
        trace_.Write(
            NowMs(),
            TraceRecord(kVideoPort, "disconnect").Number("connections", static_cast<int64_t>(peers_.size())));
    }
  }
  peers_.CloseAll();
  encoder_.reset();
}

void VideoStreamer::ProduceFrame(double nowMs) {
  // The frame number advances on every call, even when no frame is built because nobody is
  // connected.
  double gapMs = kFramePeriodMs;
  std::string frame;
  if (flightVideo_) {
    MakeFlightFrame(nowMs, &frame, &nextFrameMs_);
  } else if (peers_.size() > 0) {
    if (replay_)
      MakeReplayFrame(&frame, &gapMs);
    else
      MakeTestFrame(&frame);
  }
  // The random-payloads fault is checked each frame, and only its changes are traced, once at
  // start and once at end.
  const bool scramble = faults_.RandomPayloads(static_cast<uint64_t>(nowMs));
  if (scramble != tracedRandomPayloads_) {
    tracedRandomPayloads_ = scramble;
    trace_.Write(static_cast<uint64_t>(nowMs),
                 TraceRecord(kVideoPort, "fault")
                     .Text("fault", scramble ? "random-payloads-start" : "random-payloads-end"));
  }
  if (scramble && !frame.empty()) ScramblePayload(frame, random_);
  if (!frame.empty()) {
    // The pieces of one frame are due kPieceGapMs apart, beginning now.
    double due = nowMs;
    for (std::string& piece : cutter_.Cut(std::move(frame))) {
      scheduled_.emplace_back(due, std::move(piece));
      due += kPieceGapMs;
    }
  }
  ++frameNumber_;
  if (flightVideo_) return;  // each frame has its own time
  // After a stall the schedule restarts from now: with a 33 ms gap, due 100 but produced at 180,
  // 133 < 180, so the next frame is due at 213 instead of three late frames going out at once.
  nextFrameMs_ += gapMs;
  // After a stall, carry on at the normal rate instead of sending a burst.
  if (nextFrameMs_ < nowMs) nextFrameMs_ = nowMs + gapMs;
}

bool VideoStreamer::MakeTestFrame(std::string* frame) {
  // The encoder is rebuilt when absent or when the drone's codec changes. A codec whose encoder
  // failed is not tried again until the codec changes, so the error is traced once rather than
  // every frame.
  if (!encoder_ || encoderCodec_ != snapshot_.videoCodec) {
    if (encoder_)
      trace_.Write(NowMs(), TraceRecord(kVideoPort, "encoder").Number("codec", snapshot_.videoCodec));
    encoder_.reset();
    if (encoderFailed_ && encoderCodec_ == snapshot_.videoCodec) return false;
    const VideoFormat format = FormatForCodec(snapshot_.videoCodec);
    std::string error;
    encoderCodec_ = snapshot_.videoCodec;
    encoder_ = VideoEncoder::Create(format, static_cast<int>(snapshot_.videoBitrateKbps), &error);
    encoderFailed_ = !encoder_;
    if (!encoder_) {
      trace_.Write(NowMs(), TraceRecord(kVideoPort, "error").Text("reason", error));
      return false;
    }
    // The picture is reallocated only when the new format's size differs from the current one.
    if (!picture_ || picture_->width() != format.width || picture_->height() != format.height)
      picture_ = std::make_unique<TestPicture>(format.width, format.height);
  }
  const auto& pixels =
      picture_->Draw({snapshot_.pitchRadians, snapshot_.rollRadians, snapshot_.headingDegrees, frameNumber_});
  const auto encoded = encoder_->Encode(pixels);
  if (!encoded) return false;
  const VideoFormat& f = encoder_->format();
  PaveFrameInfo info;
  info.codec = f.paveCodec;
  SetPaveSize(info, f.width, f.height);
  info.payloadSize = static_cast<uint32_t>(encoded->bytes.size());
  info.frameNumber = frameNumber_;
  info.timestampMs = static_cast<uint32_t>(NowMs());
  info.frameType = encoded->keyFrame ? kPaveFrameI : kPaveFrameP;
  *frame = BuildPaveHeader(info) + encoded->bytes;
  return true;
}

void VideoStreamer::MakeReplayFrame(std::string* frame, double* nextGapMs) {
  const auto& frames = replay_->frames();
  // Loops over the capture, wrapping `next` to the start: with 3 frames, index 2 is followed by 0.
  // A gap outside 1..200 ms, such as 250, falls back to kFramePeriodMs.
  const CapturedFrame& captured = frames[replayIndex_];
  const CapturedFrame& next = frames[(replayIndex_ + 1) % frames.size()];
  replayIndex_ = (replayIndex_ + 1) % frames.size();
  std::string header = captured.header;
  RestampPaveHeader(header, frameNumber_, static_cast<uint32_t>(NowMs()));
  *frame = header + captured.payload;
  // The capture's own pace; across the loop's seam, or where its clock jumps, a normal frame time.
  const double gap = static_cast<double>(next.timestampMs) - static_cast<double>(captured.timestampMs);
  *nextGapMs = gap >= kMinReplayGapMs && gap <= kMaxReplayGapMs ? gap : kFramePeriodMs;
}

// With nobody connected, every due recorded frame is skipped so the recording keeps pace with the
// clock. With connections, one due frame goes out per call, and the next due time is the following
// frame's timestamp.
void VideoStreamer::MakeFlightFrame(double nowMs, std::string* frame, double* nextDueMs) {
  const std::vector<CapturedFrame>& frames = *flightVideo_;
  const auto due = [&](size_t i) { return i < frames.size() && frames[i].timestampMs <= nowMs; };
  if (peers_.size() == 0) {
    while (due(flightIndex_)) ++flightIndex_;
  } else if (due(flightIndex_)) {
    const CapturedFrame& recorded = frames[flightIndex_++];
    std::string header = recorded.header;
    RestampPaveHeader(header, frameNumber_, static_cast<uint32_t>(NowMs()));
    *frame = header + recorded.payload;
  }
  // After the last frame the thread wakes only for its connections.
  *nextDueMs = flightIndex_ < frames.size() ? frames[flightIndex_].timestampMs : nowMs + 1000;
}

}  // namespace ornix::sim
