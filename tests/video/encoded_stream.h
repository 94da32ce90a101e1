#pragma once
// Streams encoded on the spot from GStreamer's moving test picture, framed as the drone frames
// them: for the MPEG-4 part 2 path (no capture of it exists) and for pictures larger than the
// capture's.

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "video/frame_streams.h"
#include "video/gstreamer_init.h"

namespace ornix::testing {

struct EncodedFrame {
  std::string payload;
  bool key = false;
};

// `encoder` is a launch description such as "x264enc tune=zerolatency" or "avenc_mpeg4"; its
// output must carry its configuration in band (as a drone's stream does).
inline std::vector<EncodedFrame> EncodeTestPicture(const std::string& encoder, int width, int height,
                                                   int frames) {
  InitGStreamer();
  const std::string description = "videotestsrc pattern=ball num-buffers=" + std::to_string(frames) +
                                  " ! video/x-raw,format=I420,width=" + std::to_string(width) +
                                  ",height=" + std::to_string(height) + ",framerate=30/1 ! " + encoder +
                                  " ! appsink name=out sync=false";
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (!pipeline) {
    const std::string message = error ? error->message : "cannot build " + description;
    g_clear_error(&error);
    throw std::runtime_error(message);
  }
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  std::vector<EncodedFrame> encoded;
  while (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      encoded.push_back({std::string(reinterpret_cast<const char*>(map.data), map.size),
                         !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT)});
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
  }
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(sink);
  gst_object_unref(pipeline);
  return encoded;
}

// The frames as the drone sends them: numbered from `firstNumber`, key frames as type 1 and the
// others as predicted (3); codec 3 for MPEG-4 part 2, 4 for H.264.
inline std::string FrameEncodedStream(const std::vector<EncodedFrame>& frames, uint8_t codec, int width,
                                      int height, uint32_t firstNumber = 1) {
  std::string stream;
  for (size_t i = 0; i < frames.size(); ++i) {
    FrameSpec spec;
    spec.number = firstNumber + static_cast<uint32_t>(i);
    spec.type = frames[i].key ? 1 : 3;
    spec.payload = frames[i].payload;
    spec.codec = codec;
    spec.width = static_cast<uint16_t>(width);
    spec.height = static_cast<uint16_t>(height);
    stream += MakeFrame(spec);
  }
  return stream;
}

}  // namespace ornix::testing
