#include "video/video_graph.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/debug_log.h"
#include "base/window_dispatcher.h"
#include "video/decoder_renewal.h"
#include "video/gstreamer_init.h"
#include "video/gstreamer_packages.h"
#include "video/live_source.h"
#include "video/parallel_bands.h"
#include "video/picture_convert.h"
#include "video/picture_snapshot.h"
#include "video/picture_target.h"
#include "video/video_decoders.h"

namespace ornix {

namespace {

std::string PipelineError(const std::string& text, uint32_t code) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, " ($%x).", code);
  return text + suffix;
}

// The first error a pipeline's elements reported, kept for the message of a failed state change.
// Every bus message is dropped on the spot: nothing pumps this bus, and a bus that is never
// emptied grows for as long as the video runs. A dropped message is the handler's to release:
// each one holds its source element, so one left over keeps the whole pipeline (its bus, the bus's
// wake-up socket pair, the decoder's buffers) alive after the video stops.
struct BusErrors {
  std::mutex mutex;
  std::string text;
  uint32_t code = 0;
};

GstBusSyncReply KeepFirstError(GstBus*, GstMessage* message, gpointer data) {
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    auto* errors = static_cast<BusErrors*>(data);
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    std::lock_guard lock(errors->mutex);
    if (errors->text.empty() && error) {
      errors->text = error->message;
      errors->code = static_cast<uint32_t>(error->code);
    }
    g_clear_error(&error);
  }
  gst_message_unref(message);
  return GST_BUS_DROP;
}

// What the sink callback needs: the window's mailbox and the count of decoded pictures.
class SinkContext {
 public:
  SinkContext(std::shared_ptr<PictureMailbox> mailbox, std::shared_ptr<DecoderRenewal> renewal)
      : mailbox_(std::move(mailbox)), renewal_(std::move(renewal)) {}

  uint64_t Decoded() const { return decoded_; }
  // Any thread: the next decoded picture goes to `request` at its own size.
  void RequestSnapshot(SnapshotRequest request) {
    std::lock_guard lock(snapshotLock_);
    snapshot_ = std::move(request);
    snapshotWanted_ = true;
  }

  // Streaming thread: the picture in RGB, posted to the window (which scales it as it paints).
  // Posted first and converted then: the window thread's wake-up passes meanwhile. Then, awake
  // and idle until the next frame, this thread takes a share of the paint that shows the picture
  // (about to start), sparing the wake-up of the window's helper.
  void Show(const GstVideoFrame& frame, int64_t arrivalNs) {
    ++decoded_;
    renewal_->PictureOut(arrivalNs);
    const YuvPicture yuv = PlanesOf(frame);
    if (snapshotWanted_) TakeSnapshot(yuv);
    QImage image = mailbox_->Spare(yuv.size);
    if (image.format() != QImage::Format_RGB32) image = QImage(yuv.size, QImage::Format_RGB32);
    if (image.isNull()) return;
    uchar* const pixels = image.bits();  // before the image is shared: nothing detaches it after
    const int stride = static_cast<int>(image.bytesPerLine());
    const QImage writing = image;  // keeps the pixels alive whatever the window does with its copy
    auto ready = std::make_shared<PixelsReady>();
    ParallelBands& paint = mailbox_->PaintBands();
    const uint64_t paintsBefore = paint.RunsStarted();
    mailbox_->Post({std::move(image), arrivalNs, ready});
    ready->Done(ConvertPictureInto(yuv, pixels, stride, &converting_));
    StandInForPaint(paint, paintsBefore);
  }

 private:
  static YuvPicture PlanesOf(const GstVideoFrame& frame) {
    YuvPicture yuv;
    for (int plane = 0; plane < 3; ++plane) {
      yuv.planes[plane] = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane));
      yuv.strides[plane] = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane);
    }
    yuv.size = QSize(GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame));
    const GstVideoColorimetry& colour = GST_VIDEO_INFO_COLORIMETRY(&frame.info);
    yuv.matrix = colour.matrix == GST_VIDEO_COLOR_MATRIX_BT709    ? YuvMatrix::Bt709
                 : colour.matrix == GST_VIDEO_COLOR_MATRIX_BT2020 ? YuvMatrix::Bt2020
                                                                  : YuvMatrix::Bt601;
    yuv.fullRange = colour.range == GST_VIDEO_COLOR_RANGE_0_255;
    return yuv;
  }
  // A window that has not painted since the last picture (hidden, or busy elsewhere) is not
  // waited for: a minimised window costs no wait at every frame.
  void StandInForPaint(ParallelBands& paint, uint64_t paintsBefore) {
    if (paintsBefore != paintsAtLastPicture_) paint.JoinRunAfter(paintsBefore, kPaintPatience);
    paintsAtLastPicture_ = paintsBefore;
  }
  void TakeSnapshot(const YuvPicture& yuv) {
    std::optional<SnapshotRequest> request;
    {
      std::lock_guard lock(snapshotLock_);
      request.swap(snapshot_);
      snapshotWanted_ = false;
    }
    if (request) SaveSnapshot(yuv, std::move(*request));
  }

  // How long to wait for the paint: it usually starts within 0.05 ms of the pixels being written;
  // a window that paints later does without this thread.
  static constexpr std::chrono::microseconds kPaintPatience{250};

  const std::shared_ptr<PictureMailbox> mailbox_;
  const std::shared_ptr<DecoderRenewal> renewal_;
  ParallelBands converting_{"VideoConvert"};
  std::atomic<uint64_t> decoded_{0};
  uint64_t paintsAtLastPicture_ = ~uint64_t{0};  // streaming thread only
  std::mutex snapshotLock_;
  std::optional<SnapshotRequest> snapshot_;
  std::atomic<bool> snapshotWanted_{false};  // spares the lock on every other picture
};

// Streaming thread: each decoded picture, as soon as it leaves the decoder.
GstFlowReturn OnNewSample(GstAppSink* sink, gpointer data) {
  SinkContext& context = **static_cast<std::shared_ptr<SinkContext>*>(data);
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_OK;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstVideoInfo info;
  GstVideoFrame frame;
  if (buffer && gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
      gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
    GstReferenceTimestampMeta* arrival = gst_buffer_get_reference_timestamp_meta(buffer, ArrivalTimeCaps());
    context.Show(frame, arrival ? static_cast<int64_t>(arrival->timestamp) : 0);
    gst_video_frame_unmap(&frame);
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

void DeleteSinkContext(gpointer data) { delete static_cast<std::shared_ptr<SinkContext>*>(data); }

// The property of videobalance behind each adjustment.
const char* BalanceProperty(PictureAdjustment adjustment) {
  switch (adjustment) {
    case PictureAdjustment::Brightness:
      return "brightness";
    case PictureAdjustment::Contrast:
      return "contrast";
    case PictureAdjustment::Hue:
      return "hue";
    case PictureAdjustment::Saturation:
      return "saturation";
  }
  return "";
}

GstPadLinkReturn LinkPads(GstElement* from, GstElement* to) {
  GstPad* source = gst_element_get_static_pad(from, "src");
  GstPad* sink = gst_element_get_static_pad(to, "sink");
  const GstPadLinkReturn result = source && sink ? gst_pad_link(source, sink) : GST_PAD_LINK_NOFORMAT;
  if (source) gst_object_unref(source);
  if (sink) gst_object_unref(sink);
  return result;
}

}  // namespace

struct VideoGraph::Pipeline {
  std::unique_ptr<TBCH264LiveSource> source;
  GstElement* pipeline = nullptr;  // owned
  GstElement* balance = nullptr;   // held by the pipeline
  std::shared_ptr<BusErrors> errors = std::make_shared<BusErrors>();
  std::shared_ptr<SinkContext> sink;
  std::shared_ptr<DecoderRenewal> renewal;
  std::string decoder;
  bool running = false;
  uint64_t paintedBefore = 0;  // the window's count when this source started
  uint64_t badSizeLogged = 0;  // frames with a damaged size already told in the log
};

// The video's slow jobs, in order, on a thread of its own, so that the window thread never waits
// for them: loading the decoders before the first frame needs them, and taking pipelines down
// (a pipeline going to NULL waits for its streaming threads, which may be inside the decoder).
class VideoGraph::Worker {
 public:
  Worker() : thread_([this] { Run(); }) {}
  // Finishes the jobs already posted.
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    changed_.notify_one();
    thread_.join();
  }
  void Post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(job));
    }
    changed_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
      if (queue_.empty()) return;
      const std::function<void()> job = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  bool closing_ = false;
  std::thread thread_;
};

VideoGraph::VideoGraph(PictureTarget& window, DebugLog& log) : VideoWindow1(window), log_(log) {
  InitGStreamer();
  worker_ = std::make_unique<Worker>();
  worker_->Post(LoadDecoders);
}

VideoGraph::~VideoGraph() {
  Retire();
  worker_.reset();
}

void VideoGraph::Retire() {
  if (!current_) return;
  // The source stops pushing and its receiver is cancelled at once, so none of its events
  // reaches a handler after this; the pipeline follows on the worker thread.
  current_->source.reset();
  if (GstElement* pipeline = current_->pipeline) {
    worker_->Post([pipeline] {
      gst_element_set_state(pipeline, GST_STATE_NULL);
      gst_object_unref(pipeline);
    });
  }
  current_.reset();
}

std::string VideoGraph::BStartVideo(const std::string& address, WindowDispatcher& dispatcher,
                                    SocketEventHandler onEvent) {
  log_(kLogTcp5555Video, "T5555v : request to start video source filter");
  Retire();

  current_ = std::make_unique<Pipeline>();
  Pipeline& graph = *current_;
  graph.paintedBefore = VideoWindow1.PaintedCount();
  graph.source = std::make_unique<TBCH264LiveSource>(dispatcher, std::move(onEvent));
  // A bad address must not leave the receiver on its default drone address.
  if (!graph.source->SetAddress(address)) return "Invalid video address \"" + address + "\"";
  graph.source->StartReceiving();

  graph.pipeline = gst_pipeline_new(nullptr);
  gst_object_ref_sink(graph.pipeline);
  GstBus* bus = gst_element_get_bus(graph.pipeline);
  gst_bus_set_sync_handler(bus, KeepFirstError, new std::shared_ptr<BusErrors>(graph.errors),
                           [](gpointer data) { delete static_cast<std::shared_ptr<BusErrors>*>(data); });
  gst_object_unref(bus);
  // No clock: the frames carry no time stamps and are shown the moment they are decoded.
  gst_pipeline_use_clock(GST_PIPELINE(graph.pipeline), nullptr);

  // The source keeps its own reference; the bin takes one more for as long as it holds the source.
  GstElement* appsrc = graph.source->Output().AppSrc();
  if (!gst_bin_add(GST_BIN(graph.pipeline), appsrc)) {
    return PipelineError("The video source could not be added to the pipeline", GST_CORE_ERROR_FAILED);
  }
  GstPad* out = gst_element_get_static_pad(appsrc, "src");
  if (!out) return PipelineError("The video source has no output pad", GST_CORE_ERROR_PAD);
  gst_object_unref(out);

  log_(kLogTcp5555Video, "T5555v : video source filter thread started");
  return {};
}

VideoSocketResult VideoGraph::WMVideoSocket(SocketEvent code) {
  VideoSocketResult result;
  if (code != SOCK_DATA) {
    log_(kLogTcp5555Video, std::string("T5555v : ") + SocketEventText(code));
    return result;
  }
  log_(kLogTcp5555Video, "T5555v : video stream received");
  result.error = CompleteGraph();
  result.graphStarted = result.error.empty() && Running();
  return result;
}

std::string VideoGraph::CompleteGraph() {
  if (!current_ || current_->running || !current_->pipeline) return {};
  Pipeline& graph = *current_;
  graph.source->ApplyFormat();
  const VideoFormat format = graph.source->Format();
  GstCaps* caps = StreamCaps(format);
  GstElement* decoder = MakeDecoder(format, caps);
  if (!decoder) {
    gchar* text = gst_caps_to_string(caps);
    const std::string error =
        PipelineError(std::string("No installed decoder accepts ") + text, GST_CORE_ERROR_MISSING_PLUGIN);
    g_free(text);
    gst_caps_unref(caps);
    return error;
  }
  gst_caps_unref(caps);
  ConfigureDecoder(decoder);
  graph.decoder = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(gst_element_get_factory(decoder)));

  // Converted to planar 4:2:0 (a decoder's usual output, so normally passed through untouched)
  // and adjusted there: videobalance works in place on YUV. The sink callback converts each
  // picture to RGB for the window.
  std::vector<std::string> missing;
  GstElement* convert = MakeElement("videoconvert", missing);
  GstElement* balance = MakeElement("videobalance", missing);
  GstElement* sink = MakeElement("appsink", missing);
  GstElement* added[] = {decoder, convert, balance, sink};
  if (!missing.empty()) {
    for (GstElement* made : added)
      if (made) gst_object_unref(gst_object_ref_sink(made));
    return PipelineError("The video could not be set up: " + MissingElementsText(missing),
                         GST_CORE_ERROR_MISSING_PLUGIN);
  }
  for (GstElement* element : added) gst_bin_add(GST_BIN(graph.pipeline), element);
  graph.balance = balance;
  g_object_set(convert, "n-threads", 1u, nullptr);

  // Never wait for a clock, keep only the newest picture, and do not hold the state change
  // for a first picture that a live source may take a while to send.
  GstCaps* planar = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", nullptr);
  g_object_set(sink, "caps", planar, "sync", FALSE, "max-buffers", 1u, "drop", TRUE, "async", FALSE,
               "enable-last-sample", FALSE, "qos", FALSE, nullptr);
  gst_caps_unref(planar);
  graph.renewal = DecoderRenewal::Watch(graph.pipeline, graph.source->Output().AppSrc(), decoder, convert);
  graph.sink = std::make_shared<SinkContext>(VideoWindow1.Mailbox(), graph.renewal);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = OnNewSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::shared_ptr<SinkContext>(graph.sink),
                             DeleteSinkContext);

  GstElement* chain[] = {graph.source->Output().AppSrc(), decoder, convert, balance, sink};
  for (size_t i = 0; i + 1 < std::size(chain); ++i) {
    const GstPadLinkReturn linked = LinkPads(chain[i], chain[i + 1]);
    if (linked != GST_PAD_LINK_OK)
      return PipelineError(std::string("Cannot link ") + GST_ELEMENT_NAME(chain[i]) + " to " +
                               GST_ELEMENT_NAME(chain[i + 1]) + ": " + gst_pad_link_get_name(linked),
                           static_cast<uint32_t>(linked));
  }

  if (gst_element_set_state(graph.pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    std::lock_guard lock(graph.errors->mutex);
    const std::string text =
        graph.errors->text.empty() ? "The video pipeline could not start playing" : graph.errors->text;
    const uint32_t code =
        graph.errors->text.empty() ? static_cast<uint32_t>(GST_CORE_ERROR_STATE_CHANGE) : graph.errors->code;
    return PipelineError(text, code);
  }
  graph.source->Output().SetPlaying(true);
  graph.running = true;
  return {};
}

void VideoGraph::LogStats() {
  if (!current_) return;
  const VideoStats stats = Stats();
  const VideoReceptionCounts& reception = stats.reception;
  if (reception.badSize > current_->badSizeLogged) {
    log_(kLogTcp5555Video, "T5555v : " + std::to_string(reception.badSize - current_->badSizeLogged) +
                               " frame(s) skipped, damaged header: picture size " +
                               std::to_string(reception.lastBadSize.width) + " x " +
                               std::to_string(reception.lastBadSize.height));
    current_->badSizeLogged = reception.badSize;
  }
  if (Running()) log_(kLogTcp5555Video, VideoStatsLine(stats));
}

bool VideoGraph::RequestSnapshot(SnapshotRequest request) {
  if (!Running()) return false;
  current_->sink->RequestSnapshot(std::move(request));
  return true;
}

bool VideoGraph::StartRecording(std::shared_ptr<FrameSink> recorder) {
  if (!Running()) return false;
  current_->source->Output().SetRecorder(std::move(recorder));
  return true;
}

void VideoGraph::StopRecording() {
  if (current_) current_->source->Output().SetRecorder(nullptr);
}

VideoFormat VideoGraph::Format() const { return current_ ? current_->source->Format() : VideoFormat{}; }

bool VideoGraph::Running() const { return current_ && current_->running; }

std::string VideoGraph::DecoderName() const { return current_ ? current_->decoder : std::string(); }

VideoStats VideoGraph::Stats() {
  VideoStats stats;
  if (current_) {
    stats.reception = current_->source->ReceptionCounts();
    stats.delivered = current_->source->Output().DeliveredCount();
    if (current_->sink) stats.decoded = current_->sink->Decoded();
    if (current_->renewal) stats.freshDecoders = current_->renewal->Renewals();
    stats.shown = VideoWindow1.PaintedCount() - current_->paintedBefore;
  }
  stats.latencyMedianMs = VideoWindow1.LatencyMedianMs();
  return stats;
}

bool VideoGraph::HasRenderer() { return Running() && current_->balance; }

std::optional<AdjustmentRange> VideoGraph::GetRange(PictureAdjustment adjustment) {
  if (!HasRenderer()) return std::nullopt;
  GParamSpec* spec =
      g_object_class_find_property(G_OBJECT_GET_CLASS(current_->balance), BalanceProperty(adjustment));
  if (!spec || !G_IS_PARAM_SPEC_DOUBLE(spec)) return std::nullopt;
  const GParamSpecDouble* range = G_PARAM_SPEC_DOUBLE(spec);
  return AdjustmentRange{static_cast<float>(range->minimum), static_cast<float>(range->maximum),
                         static_cast<float>(range->default_value)};
}

void VideoGraph::Set(PictureAdjustment adjustment, float value) {
  if (!HasRenderer()) return;
  g_object_set(current_->balance, BalanceProperty(adjustment), static_cast<double>(value), nullptr);
}

}  // namespace ornix
