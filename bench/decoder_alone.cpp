/*
 * Both halves of the decoder-alone measurement. DecodeAlone builds an appsrc, the program's
 * decoder and an appsink into a pipeline with no clock. It pushes each frame of a drone stream on
 * a fixed schedule, with the frame's index as its time stamp, and records the push time. OnSample,
 * on the streaming thread, looks that index up again and stores push-to-output milliseconds, and
 * both sides go through the mutex in Timings. DecoderAloneLatenciesMs runs DecodeAlone in a child
 * of the benchmark binary and reads the numbers back from a temporary file.
 */
#include "decoder_alone.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "bench_support.h"
#include "video/frame_latency.h"
#include "video/frame_streams.h"
#include "video/gstreamer_init.h"
#include "video/video_decoders.h"

namespace ornix::bench {
namespace {

// Each frame's push time, by its number (carried through the decoder as its time stamp), and
// the time each came out.
struct Timings {
  std::mutex mutex;
  std::vector<int64_t> pushedNs;
  std::vector<double> latenciesMs;
};

GstFlowReturn OnSample(GstAppSink* sink, gpointer data) {
  const int64_t now = SteadyNowNs();
  auto& timings = *static_cast<Timings*>(data);
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_OK;
  // The time stamp is the frame index set at the push, not a time; an index past the table is
  // ignored.
  const GstClockTime frame = GST_BUFFER_PTS(gst_sample_get_buffer(sample));
  {
    // pushedNs is sized before the callback is installed and never resized, so only its entries
    // and latenciesMs are shared with the pushing thread.
    std::lock_guard lock(timings.mutex);
    if (frame < timings.pushedNs.size())
      timings.latenciesMs.push_back(static_cast<double>(now - timings.pushedNs[frame]) / 1e6);
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

}  // namespace

int DecodeAlone(const std::string& framedPath, int intervalUs, const std::string& outPath) {
  InitGStreamer();
  const std::string stream = ReadFile(framedPath);
  const std::vector<testing::ChainedFrame> frames = testing::WalkChain(stream);
  if (frames.empty()) return 1;
  VideoFormat format;
  // Width and height are 16-bit little-endian values at bytes 16 and 18 of the first frame's
  // header.
  format.VideoWidth = static_cast<int>(testing::ReadLittleEndian(stream, 16, 2));
  format.VideoHeight = static_cast<int>(testing::ReadLittleEndian(stream, 18, 2));
  // A child process: whatever a failure leaves behind goes with it.
  GstCaps* caps = StreamCaps(format);
  GstElement* decoder = MakeDecoder(format, caps);
  GstElement* source = gst_element_factory_make("appsrc", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  if (!source || !decoder || !sink) return 1;
  GstElement* pipeline = gst_pipeline_new(nullptr);
  gst_pipeline_use_clock(GST_PIPELINE(pipeline), nullptr);  // as the program: no clock
  g_object_set(source, "caps", caps, "is-live", TRUE, "format", GST_FORMAT_TIME, nullptr);
  gst_caps_unref(caps);
  ConfigureDecoder(decoder);
  g_object_set(sink, "sync", FALSE, "enable-last-sample", FALSE, "qos", FALSE, nullptr);
  Timings timings;
  timings.pushedNs.resize(frames.size());
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = OnSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, &timings, nullptr);
  gst_bin_add_many(GST_BIN(pipeline), source, decoder, sink, nullptr);
  if (!gst_element_link_many(source, decoder, sink, nullptr) ||
      gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
    return 1;

  const auto interval = std::chrono::microseconds(intervalUs);
  // Each deadline is the previous one plus the interval, so a late wake-up does not shift later
  // frames: at 33000 us, frame 10 is due 330 ms after the start whatever happened before.
  auto next = std::chrono::steady_clock::now();
  for (size_t i = 0; i < frames.size(); ++i) {
    std::this_thread::sleep_until(next);
    next += interval;
    GstBuffer* buffer = gst_buffer_new_memdup(stream.data() + frames[i].payloadOffset, frames[i].payloadSize);
    GST_BUFFER_PTS(buffer) = i;
    {
      std::lock_guard lock(timings.mutex);
      // Taken just before the push, under the lock, because OnSample may be reading earlier
      // entries at the same moment.
      timings.pushedNs[i] = SteadyNowNs();
    }
    gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
  }
  gst_app_src_end_of_stream(GST_APP_SRC(source));
  GstBus* bus = gst_element_get_bus(pipeline);
  // Waits at most 10 s for the end of stream or an error; either way the pipeline is then stopped.
  if (GstMessage* end = gst_bus_timed_pop_filtered(
          bus, 10 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)))
    gst_message_unref(end);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);

  std::ofstream out(outPath);
  for (const double ms : timings.latenciesMs) out << ms << '\n';
  // The file is written even on failure; the status is 1 when any frame never came out, such as
  // 299 latencies for 300 frames.
  return timings.latenciesMs.size() == frames.size() ? 0 : 1;
}

std::vector<double> DecoderAloneLatenciesMs(const char* self, const std::string& framedPath, int intervalUs) {
  // The parent's pid in the name keeps benchmark processes running at the same time apart.
  const std::string outPath = "/tmp/ornix-decoder-alone-" + std::to_string(getpid()) + ".txt";
  int status = 1;
  WaitCpuSeconds(Spawn({self, "--decode-alone", framedPath, std::to_string(intervalUs), outPath}), &status);
  std::vector<double> latencies;
  std::ifstream in(outPath);
  for (double ms = 0; in >> ms;) latencies.push_back(ms);
  std::remove(outPath.c_str());
  // A wait status is 0 only for a normal exit with code 0; otherwise the partial results read
  // above are dropped.
  if (status == 0) return latencies;
  std::fprintf(stderr, "the decoder alone could not be timed (wait status %d)\n", status);
  return {};
}

}  // namespace ornix::bench
