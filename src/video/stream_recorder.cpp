#include "video/stream_recorder.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <vector>

#include "video/frame_latency.h"
#include "video/gstreamer_init.h"
#include "video/gstreamer_packages.h"
#include "video/video_decoders.h"

namespace ornix {

namespace {

// A killed program leaves a file that plays: the muxer writes no index to go back for and
// closes a cluster every second, the file is written without a buffer of its own (what the muxer
// has written is in the kernel's hands), so only the frame in flight is lost.
constexpr guint64 kClusterNs = GST_SECOND;
constexpr int kFileSinkUnbuffered = 2;

// How long finishing waits for each stream's end to go through: a stuck disk must not hold the
// thread that stops the recording.
constexpr std::chrono::seconds kEndWait{2};

// Streaming threads: a write error (a full disk, a removed drive) ends the recording at once,
// with the file's own reason.
GstBusSyncReply StopOnError(GstBus*, GstMessage* message, gpointer data) {
  if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR) return GST_BUS_PASS;
  GError* error = nullptr;
  gst_message_parse_error(message, &error, nullptr);
  static_cast<StreamRecorder*>(data)->Fail(std::string("The recording stopped: ") +
                                           (error ? error->message : "the file could not be written"));
  g_clear_error(&error);
  gst_message_unref(message);
  return GST_BUS_DROP;
}

// Streaming thread: each frame leaving the queue for the parser and muxer.
GstPadProbeReturn CountFrame(GstPad*, GstPadProbeInfo*, gpointer data) {
  static_cast<StreamRecorder*>(data)->CountWritten();
  return GST_PAD_PROBE_OK;
}

// The flight figures: plain text on the video's timeline, into a subtitle track of their own.
bool AddSubtitleTrack(GstElement* text, GstElement* mux) {
  GstCaps* caps = gst_caps_new_simple("text/x-raw", "format", G_TYPE_STRING, "utf8", nullptr);
  g_object_set(text, "caps", caps, "format", GST_FORMAT_TIME, "is-live", FALSE, "block", FALSE, "max-bytes",
               static_cast<guint64>(0), nullptr);
  gst_caps_unref(caps);
  GstPad* track = gst_element_request_pad_simple(mux, "subtitle_%u");
  if (!track) return false;
  GstPad* out = gst_element_get_static_pad(text, "src");
  const bool linked = gst_pad_link(out, track) == GST_PAD_LINK_OK;
  gst_object_unref(out);
  gst_object_unref(track);
  return linked;
}

GstElement* Make(const char* factory, std::vector<std::string>& missing) {
  GstElement* element = MakeElement(factory, missing);
  if (element) gst_object_ref_sink(element);
  return element;
}

}  // namespace

struct StreamRecorder::Pipeline {
  GstElement* pipeline = nullptr;
  GstElement* appsrc = nullptr;
  GstElement* textsrc = nullptr;
  std::mutex textEndLock;
  std::condition_variable textEndSeen;
  bool textEnded = false;  // the text stream's end has left its source for the muxer

  // Text streaming thread.
  static GstPadProbeReturn NoteTextEnd(GstPad*, GstPadProbeInfo* info, gpointer data) {
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_EOS) return GST_PAD_PROBE_OK;
    auto& self = *static_cast<Pipeline*>(data);
    std::lock_guard lock(self.textEndLock);
    self.textEnded = true;
    self.textEndSeen.notify_all();
    return GST_PAD_PROBE_OK;
  }
  void WaitForTextEnd() {
    std::unique_lock lock(textEndLock);
    textEndSeen.wait_for(lock, kEndWait, [this] { return textEnded; });
  }

  ~Pipeline() {
    if (!pipeline) return;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
};

StreamRecorder::StreamRecorder(const std::string& path, const VideoFormat& format)
    : path_(path), pipeline_(std::make_unique<Pipeline>()) {
  InitGStreamer();
  std::vector<std::string> missing;
  GstElement* src = Make("appsrc", missing);
  GstElement* parse = Make(format.IsMpeg4() ? "mpeg4videoparse" : "h264parse", missing);
  GstElement* mux = Make("matroskamux", missing);
  GstElement* file = Make("filesink", missing);
  GstElement* text = Make("appsrc", missing);
  GstElement* chain[] = {src, parse, mux, file, text};
  bool complete = missing.empty();
  if (complete) {
    pipeline_->pipeline = gst_pipeline_new(nullptr);
    gst_object_ref_sink(pipeline_->pipeline);
    for (GstElement* element : chain) gst_bin_add(GST_BIN(pipeline_->pipeline), element);
    pipeline_->appsrc = src;
    pipeline_->textsrc = text;
    // Nothing here waits for a clock: the file takes the frames as fast as the disk does.
    gst_pipeline_use_clock(GST_PIPELINE(pipeline_->pipeline), nullptr);
    GstBus* bus = gst_element_get_bus(pipeline_->pipeline);
    gst_bus_set_sync_handler(bus, StopOnError, this, nullptr);
    gst_object_unref(bus);
    GstCaps* caps = StreamCaps(format);
    g_object_set(src, "caps", caps, "format", GST_FORMAT_TIME, "is-live", FALSE, "block", FALSE, "max-bytes",
                 static_cast<guint64>(0), nullptr);
    gst_caps_unref(caps);
    g_object_set(mux, "streamable", TRUE, "max-cluster-duration", static_cast<gint64>(kClusterNs), nullptr);
    g_object_set(file, "location", path.c_str(), "buffer-mode", kFileSinkUnbuffered, "sync", FALSE, "async",
                 FALSE, nullptr);
    complete = gst_element_link_many(src, parse, mux, file, nullptr) && AddSubtitleTrack(text, mux);
    GstPad* out = gst_element_get_static_pad(src, "src");
    gst_pad_add_probe(out, GST_PAD_PROBE_TYPE_BUFFER, CountFrame, this, nullptr);
    gst_object_unref(out);
    GstPad* textOut = gst_element_get_static_pad(text, "src");
    gst_pad_add_probe(textOut, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, Pipeline::NoteTextEnd, pipeline_.get(),
                      nullptr);
    gst_object_unref(textOut);
  }
  for (GstElement* element : chain)
    if (element) gst_object_unref(element);  // the bin holds them now, or they go
  if (!missing.empty()) {
    Fail("The recording could not be set up: " + MissingElementsText(missing) + ".");
    return;
  }
  if (!complete) {
    Fail("The recording could not be set up: its elements do not link");
    return;
  }
  if (gst_element_set_state(pipeline_->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    Fail("The file " + path + " could not be opened for writing");
    return;
  }
}

StreamRecorder::~StreamRecorder() { Finish(); }

void StreamRecorder::DeliverFrame(const uint8_t* bytes, size_t length) {
  DeliverFrame(bytes, length, SteadyNowNs(), true);
}

void StreamRecorder::DeliverFrame(const uint8_t* bytes, size_t length, int64_t arrivalNs, bool keyFrame) {
  if (failed_ || length == 0) return;
  const std::optional<int64_t> timestamp = timeline_.Admit(arrivalNs, keyFrame);
  if (!timestamp) return;
  if (firstFrameNs_ == kNoFrameYet) firstFrameNs_ = arrivalNs;
  std::lock_guard lock(pushLock_);
  if (finished_ || failed_) return;
  GstAppSrc* src = GST_APP_SRC(pipeline_->appsrc);
  if (gst_app_src_get_current_level_bytes(src) + length > kQueueBytes) {
    Fail("The recording stopped: the disk does not keep up with the video");
    return;
  }
  // The text stream first: its news usually reaches the muxer before the frame, which is then
  // written at once instead of waiting there.
  FollowVideo(*timestamp);
  GstBuffer* buffer = gst_buffer_new_allocate(nullptr, length, nullptr);
  gst_buffer_fill(buffer, 0, bytes, length);
  GST_BUFFER_PTS(buffer) = GST_BUFFER_DTS(buffer) = static_cast<GstClockTime>(*timestamp);
  if (!keyFrame) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
  if (gst_app_src_push_buffer(src, buffer) != GST_FLOW_OK)
    Fail("The recording stopped: the file could not be written");
}

void StreamRecorder::ShowFlightData(std::string text, int64_t arrivalNs) {
  std::lock_guard lock(pushLock_);
  if (finished_ || failed_) return;
  if (const std::optional<SubtitleEntry> ended = subtitles_.Shown(arrivalNs, std::move(text)))
    PushText(*ended);
}

void StreamRecorder::FollowVideo(int64_t timestampNs) {
  if (const std::optional<SubtitleEntry> ended = subtitles_.Frame(firstFrameNs_, timestampNs))
    PushText(*ended);
  if (timestampNs < textDeclaredNs_) return;
  const int64_t from = textDeclaredNs_;
  textDeclaredNs_ = timestampNs + kTextAheadNs;
  DeclareText(from);
}

void StreamRecorder::PushText(const SubtitleEntry& entry) {
  GstBuffer* buffer = gst_buffer_new_allocate(nullptr, entry.text.size(), nullptr);
  gst_buffer_fill(buffer, 0, entry.text.data(), entry.text.size());
  GST_BUFFER_PTS(buffer) = static_cast<GstClockTime>(entry.timeNs);
  GST_BUFFER_DURATION(buffer) = static_cast<GstClockTime>(entry.durationNs);
  // A refusal here is the file's, and the video's next push reports it.
  gst_app_src_push_buffer(GST_APP_SRC(pipeline_->textsrc), buffer);
  // The muxer takes the entry's time, behind the video, as the track's position.
  DeclareText(entry.timeNs);
}

void StreamRecorder::DeclareText(int64_t fromNs) {
  if (textDeclaredNs_ <= fromNs) return;
  gst_element_send_event(pipeline_->textsrc,
                         gst_event_new_gap(static_cast<GstClockTime>(fromNs),
                                           static_cast<GstClockTime>(textDeclaredNs_ - fromNs)));
}

void StreamRecorder::Finish() {
  {
    std::lock_guard lock(pushLock_);
    if (finished_) return;
    finished_ = true;
    if (const std::optional<SubtitleEntry> last = subtitles_.Finish(); last && !failed_) PushText(*last);
  }
  if (pipeline_->appsrc) {
    // The muxer closes the file once the video has ended and no text waits at its input, and
    // refuses what comes later: the text ends first, and the video once all the text has gone in.
    gst_app_src_end_of_stream(GST_APP_SRC(pipeline_->textsrc));
    if (!failed_) pipeline_->WaitForTextEnd();
    gst_app_src_end_of_stream(GST_APP_SRC(pipeline_->appsrc));
    // The muxer finishes the file on end of stream; a failed file has nothing left to wait for.
    GstBus* bus = gst_element_get_bus(pipeline_->pipeline);
    const GstClockTime wait = failed_ ? 0 : std::chrono::nanoseconds(kEndWait).count();
    GstMessage* end = gst_bus_timed_pop_filtered(bus, wait, GST_MESSAGE_EOS);
    if (end) gst_message_unref(end);
    gst_object_unref(bus);
  }
  pipeline_.reset();
}

std::optional<int64_t> StreamRecorder::FirstFrameNs() const {
  const int64_t first = firstFrameNs_;
  return first == kNoFrameYet ? std::nullopt : std::optional<int64_t>(first);
}

std::string StreamRecorder::Failure() const {
  std::lock_guard lock(failureLock_);
  return failure_;
}

void StreamRecorder::Fail(const std::string& reason) {
  {
    std::lock_guard lock(failureLock_);
    if (failure_.empty()) failure_ = reason;
  }
  failed_ = true;
}

}  // namespace ornix
