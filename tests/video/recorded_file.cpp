#include "recorded_file.h"

#include <gst/gst.h>

#include "frame_streams.h"
#include "video/gstreamer_init.h"

namespace ornix::testing {

std::vector<CapturedFrame> CapturedH264Frames() {
  const std::string stream = ReadFixture("video-h264-517frames.pave");
  std::vector<CapturedFrame> frames;
  for (const ChainedFrame& frame : WalkChain(stream))
    frames.push_back({stream.substr(frame.PayloadOffset, frame.PayloadSize), frame.Type != 3});
  return frames;
}

namespace {

void CountPicture(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
  auto* played = static_cast<PlayedFile*>(data);
  ++played->Frames;
  if (GST_BUFFER_PTS_IS_VALID(buffer)) played->LastPtsNs = GST_BUFFER_PTS(buffer);
}

}  // namespace

PlayedFile PlayFile(const std::string& path) {
  InitGStreamer();
  PlayedFile played;
  GError* error = nullptr;
  const std::string description =
      "filesrc location=\"" + path +
      "\" ! matroskademux ! decodebin ! fakesink name=out sync=false signal-handoffs=true";
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (!pipeline) {
    played.Error = error ? error->message : "no pipeline";
    g_clear_error(&error);
    return played;
  }
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  g_signal_connect(sink, "handoff", G_CALLBACK(CountPicture), &played);
  gst_object_unref(sink);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* end = gst_bus_timed_pop_filtered(
      bus, 60 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  if (!end) {
    played.Error = "the file did not play to its end within a minute";
  } else if (GST_MESSAGE_TYPE(end) == GST_MESSAGE_ERROR) {
    gst_message_parse_error(end, &error, nullptr);
    played.Error = error ? error->message : "error";
    g_clear_error(&error);
  }
  if (end) gst_message_unref(end);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return played;
}

}  // namespace ornix::testing
