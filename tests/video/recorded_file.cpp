/*
 * Helpers giving the recording tests both ends of a recording: CapturedH264Frames splits a stored
 * stream fixture into frames, while PlayFile and ReadSubtitles run a recorded file through
 * GStreamer pipelines. Each GStreamer helper initialises GStreamer, builds a pipeline from a text
 * description, plays it and waits on it with a timeout. It then sets the pipeline back to the null
 * state and releases the objects it took. Failures come back as text.
 */
#include "recorded_file.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include "frame_streams.h"
#include "video/gstreamer_init.h"

namespace ornix::testing {

std::vector<CapturedFrame> CapturedH264Frames() {
  const std::string stream = ReadFixture("video-h264-517frames.pave");
  std::vector<CapturedFrame> frames;
  for (const ChainedFrame& frame : WalkChain(stream))
    frames.push_back({stream.substr(frame.payloadOffset, frame.payloadSize), frame.type != 3});
  return frames;
}

namespace {

// The sink's handoff signal calls this for each buffer. A buffer without a timestamp is counted
// but leaves lastPtsNs as it was.
void CountPicture(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
  auto* played = static_cast<PlayedFile*>(data);
  ++played->frames;
  if (GST_BUFFER_PTS_IS_VALID(buffer)) played->lastPtsNs = GST_BUFFER_PTS(buffer);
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
    played.error = error ? error->message : "no pipeline";
    g_clear_error(&error);
    return played;
  }
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  g_signal_connect(sink, "handoff", G_CALLBACK(CountPicture), &played);
  // The pipeline still holds the sink, so the reference taken by name can be dropped once the
  // handler is connected.
  gst_object_unref(sink);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  // Waits up to 60 seconds for end of stream or an error, whichever comes first; other messages
  // are popped and dropped.
  GstMessage* end = gst_bus_timed_pop_filtered(
      bus, 60 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  if (!end) {
    played.error = "the file did not play to its end within a minute";
  } else if (GST_MESSAGE_TYPE(end) == GST_MESSAGE_ERROR) {
    gst_message_parse_error(end, &error, nullptr);
    played.error = error ? error->message : "error";
    g_clear_error(&error);
  }
  if (end) gst_message_unref(end);
  gst_object_unref(bus);
  // Stopping the pipeline before returning ensures no handoff writes into `played` after it leaves
  // this function.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return played;
}

std::vector<SubtitleRead> ReadSubtitles(const std::string& path, std::string* error) {
  InitGStreamer();
  std::vector<SubtitleRead> entries;
  GError* launchError = nullptr;
  const std::string description =
      "filesrc location=\"" + path +
      "\" ! matroskademux name=demux demux.subtitle_0 ! appsink name=out sync=false";
  GstElement* pipeline = gst_parse_launch(description.c_str(), &launchError);
  if (!pipeline) {
    *error = launchError ? launchError->message : "no pipeline";
    g_clear_error(&launchError);
    return entries;
  }
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  // A file without the track never links the sink: the demuxer's error ends the reading.
  while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND)) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      const int64_t duration = GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : -1;
      entries.push_back({static_cast<int64_t>(GST_BUFFER_PTS(buffer)), duration,
                         std::string(reinterpret_cast<const char*>(map.data), map.size)});
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
  }
  // When the loop ended without end of stream, the first error on the bus names the cause; if
  // there is none, the timeout is blamed.
  if (!gst_app_sink_is_eos(GST_APP_SINK(sink))) {
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* failure = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    if (failure) gst_message_parse_error(failure, &launchError, nullptr);
    *error = launchError ? launchError->message : "the subtitles did not end within 10 s";
    g_clear_error(&launchError);
    if (failure) gst_message_unref(failure);
    gst_object_unref(bus);
  }
  gst_element_set_state(pipeline, GST_STATE_NULL);
  // The sink is released only here because the loop pulled from it; the reference came from
  // gst_bin_get_by_name.
  gst_object_unref(sink);
  gst_object_unref(pipeline);
  return entries;
}

}  // namespace ornix::testing
