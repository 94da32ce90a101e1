/*
 * Wraps a GStreamer pipeline that takes raw I420 pictures in through an appsrc and hands back
 * compressed frames from an appsink. Create initialises GStreamer once per process, builds the
 * pipeline text from the format and a bitrate clamped to 100..8000 kbps, and sets it playing.
 * Encode stamps each picture at 30 fps, pushes it, and waits up to a second for one output sample.
 */
#include "sim/video_encoder.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <mutex>

namespace ornix::sim {
namespace {

// A frame that takes longer than this to come out means the encoder is stuck.
constexpr GstClockTime kPullTimeout = GST_SECOND;

// x264enc takes kbit/s and avenc_mpeg4 takes bit/s, so 4000 becomes bitrate=4000 or
// bitrate=4000000. alignment=au gives one access unit per buffer. max-buffers=4 with drop=false
// makes the sink hold output rather than lose frames.
std::string PipelineText(const VideoFormat& f, int bitrateKbps) {
  const std::string raw =
      "appsrc name=src is-live=true format=time do-timestamp=false caps=video/x-raw,format=I420,width=" +
      std::to_string(f.width) + ",height=" + std::to_string(f.height) + ",framerate=30/1 ! ";
  const std::string gop = std::to_string(VideoEncoder::kKeyFrameInterval);
  const std::string encoder =
      f.h264 ? "x264enc tune=zerolatency speed-preset=ultrafast bframes=0 aud=false threads=1 key-int-max=" +
                   gop + " bitrate=" + std::to_string(bitrateKbps) +
                   " ! video/x-h264,stream-format=byte-stream,alignment=au ! "
             : "avenc_mpeg4 max-bframes=0 threads=1 gop-size=" + gop +
                   " bitrate=" + std::to_string(bitrateKbps * 1000) + " ! ";
  return raw + encoder + "appsink name=sink sync=false max-buffers=4 drop=false";
}

}  // namespace

// Values 128 and 130 give MPEG-4 at 640x360 with header codec 3. Value 131 gives H.264 at
// 1280x720, and every other value gives H.264 at 640x360 with header codec 4.
VideoFormat FormatForCodec(int videoCodec) {
  switch (videoCodec) {
    case 128:
    case 130:
      return {false, 640, 360, 3};
    case 131:
      return {true, 1280, 720, 4};
    default:
      return {true, 640, 360, 4};
  }
}

struct VideoEncoder::Pipeline {
  GstElement* pipeline = nullptr;
  GstAppSrc* source = nullptr;
  GstAppSink* sink = nullptr;

  // Sets the pipeline to NULL before dropping references. The source and sink references come from
  // gst_bin_get_by_name and are released apart from the pipeline's own.
  ~Pipeline() {
    if (pipeline != nullptr) gst_element_set_state(pipeline, GST_STATE_NULL);
    if (source != nullptr) gst_object_unref(source);
    if (sink != nullptr) gst_object_unref(sink);
    if (pipeline != nullptr) gst_object_unref(pipeline);
  }
};

VideoEncoder::VideoEncoder(const VideoFormat& format, std::unique_ptr<Pipeline> pipeline)
    : format_(format), pipeline_(std::move(pipeline)) {}

VideoEncoder::~VideoEncoder() = default;

std::unique_ptr<VideoEncoder> VideoEncoder::Create(const VideoFormat& format, int bitrateKbps,
                                                   std::string* error) {
  static std::once_flag initialised;
  // GStreamer is initialised exactly once, whichever thread first creates an encoder.
  std::call_once(initialised, [] { gst_init_check(nullptr, nullptr, nullptr); });
  auto p = std::make_unique<Pipeline>();
  GError* parseError = nullptr;
  p->pipeline =
      gst_parse_launch(PipelineText(format, std::clamp(bitrateKbps, 100, 8000)).c_str(), &parseError);
  // On a parse error, p's destructor releases whatever gst_parse_launch did build.
  if (parseError != nullptr) {
    *error = std::string("cannot build the video encoder: ") + parseError->message;
    g_error_free(parseError);
    return nullptr;
  }
  p->source = GST_APP_SRC(gst_bin_get_by_name(GST_BIN(p->pipeline), "src"));
  p->sink = GST_APP_SINK(gst_bin_get_by_name(GST_BIN(p->pipeline), "sink"));
  if (gst_element_set_state(p->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    *error = "cannot start the video encoder";
    return nullptr;
  }
  return std::unique_ptr<VideoEncoder>(new VideoEncoder(format, std::move(p)));
}

std::optional<EncodedFrame> VideoEncoder::Encode(const std::vector<uint8_t>& i420) {
  GstBuffer* buffer = gst_buffer_new_allocate(nullptr, i420.size(), nullptr);
  gst_buffer_fill(buffer, 0, i420.data(), i420.size());
  // Timestamps come from a frame counter rather than the clock: frame 3 gets a PTS of 3 * 33333333
  // ns, just under 100 ms.
  const GstClockTime frameTime = GST_SECOND / kFramesPerSecond;
  GST_BUFFER_PTS(buffer) = frameIndex_ * frameTime;
  GST_BUFFER_DURATION(buffer) = frameTime;
  ++frameIndex_;
  // gst_app_src_push_buffer takes ownership of the buffer, so it is not unreffed here.
  if (gst_app_src_push_buffer(pipeline_->source, buffer) != GST_FLOW_OK) return std::nullopt;

  GstSample* sample = gst_app_sink_try_pull_sample(pipeline_->sink, kPullTimeout);
  if (sample == nullptr) return std::nullopt;
  GstBuffer* out = gst_sample_get_buffer(sample);
  EncodedFrame frame;
  // An output buffer without the delta-unit flag is a key frame.
  frame.keyFrame = !GST_BUFFER_FLAG_IS_SET(out, GST_BUFFER_FLAG_DELTA_UNIT);
  GstMapInfo map;
  // If the buffer cannot be mapped, the frame still comes back, with empty bytes.
  if (gst_buffer_map(out, &map, GST_MAP_READ)) {
    frame.bytes.assign(reinterpret_cast<const char*>(map.data), map.size);
    gst_buffer_unmap(out, &map);
  }
  gst_sample_unref(sample);
  return frame;
}

}  // namespace ornix::sim
