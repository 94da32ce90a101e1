#include "video/live_source.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include "video/frame_latency.h"
#include "video/gstreamer_init.h"
#include "video/video_decoders.h"
#include "video/video_receiver.h"

namespace ornix {

GstCaps* ArrivalTimeCaps() {
  static GstCaps* const caps = gst_caps_new_empty_simple("timestamp/x-ornix-arrival");
  return caps;
}

LiveSourceOutput::LiveSourceOutput() {
  InitGStreamer();
  appsrc_ = gst_element_factory_make("appsrc", "h264src");
  gst_object_ref_sink(appsrc_);
  // Live, so nothing waits for a clock or for preroll; buffers carry no time stamps, so the
  // picture is shown the moment it is decoded. The queue holds at most about a second of frames:
  // a decoder that falls that far behind loses the oldest rather than lagging further.
  g_object_set(appsrc_, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", FALSE, "block", FALSE,
               "max-bytes", static_cast<guint64>(0), "max-buffers", static_cast<guint64>(30), "leaky-type",
               GST_APP_LEAKY_TYPE_DOWNSTREAM, nullptr);
  GstCaps* caps = StreamCaps(VideoFormat{});
  g_object_set(appsrc_, "caps", caps, nullptr);
  gst_caps_unref(caps);
}

LiveSourceOutput::~LiveSourceOutput() { gst_object_unref(appsrc_); }

void LiveSourceOutput::DeliverFrame(const uint8_t* bytes, size_t length) {
  DeliverFrame(bytes, length, SteadyNowNs(), true);
}

void LiveSourceOutput::DeliverFrame(const uint8_t* bytes, size_t length, int64_t arrivalNs, bool keyFrame) {
  std::lock_guard lock(StreamLock);
  if (!playing_ || length == 0) {
    ++dropped_;
    return;
  }
  GstBuffer* buffer = gst_buffer_new_allocate(nullptr, length, nullptr);
  if (!buffer) {
    ++dropped_;
    return;
  }
  gst_buffer_fill(buffer, 0, bytes, length);
  if (!keyFrame) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
  // Travels with the frame through the decoder, so the window can tell how old a picture is.
  gst_buffer_add_reference_timestamp_meta(buffer, ArrivalTimeCaps(), static_cast<GstClockTime>(arrivalNs),
                                          GST_CLOCK_TIME_NONE);
  // The appsrc takes the buffer; a flushing or stopped pipeline refuses it, and the frame is lost.
  if (gst_app_src_push_buffer(GST_APP_SRC(appsrc_), buffer) == GST_FLOW_OK)
    ++delivered_;
  else
    ++dropped_;
}

void LiveSourceOutput::SetFormat(const VideoFormat& format) {
  GstCaps* caps = StreamCaps(format);
  std::lock_guard lock(StreamLock);
  g_object_set(appsrc_, "caps", caps, nullptr);
  gst_caps_unref(caps);
}

void LiveSourceOutput::SetPlaying(bool playing) {
  std::lock_guard lock(StreamLock);
  playing_ = playing;
}

TBCH264LiveSource::TBCH264LiveSource(WindowDispatcher& dispatcher, SocketEventHandler onEvent)
    : OutputPin(std::make_shared<LiveSourceOutput>()),
      receiver_(std::make_unique<VideoReceiver>(OutputPin, dispatcher, std::move(onEvent))) {}

TBCH264LiveSource::~TBCH264LiveSource() {
  OutputPin->SetPlaying(false);
  receiver_->Stop();
}

bool TBCH264LiveSource::SetAddress(const std::string& text) { return receiver_->SetAddress(text); }

void TBCH264LiveSource::StartReceiving() { receiver_->StartReceiving(); }

VideoFormat TBCH264LiveSource::Format() const { return receiver_->Format(); }

void TBCH264LiveSource::ApplyFormat() { OutputPin->SetFormat(Format()); }

VideoReceptionCounts TBCH264LiveSource::ReceptionCounts() const { return receiver_->Counts(); }

}  // namespace ornix
