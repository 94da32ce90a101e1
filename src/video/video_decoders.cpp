/*
 * Builds the caps of the drone's two stream formats and asks the GStreamer registry for the video
 * decoders that take them, highest rank first. MakeDecoder tries those names in order, while
 * CheckVideoDecoders and LoadDecoders run both formats through the same lookup. ConfigureDecoder
 * then sets only the threading properties that a given decoder actually has.
 */
#include "video/video_decoders.h"

#include <gst/gst.h>

#include "video/gstreamer_init.h"

namespace ornix {

GstCaps* StreamCaps(const VideoFormat& format) {
  if (format.IsMpeg4())
    return gst_caps_new_simple("video/mpeg", "mpegversion", G_TYPE_INT, 4, "systemstream", G_TYPE_BOOLEAN,
                               FALSE, "width", G_TYPE_INT, format.VideoWidth, "height", G_TYPE_INT,
                               format.VideoHeight, nullptr);
  return gst_caps_new_simple("video/x-h264", "stream-format", G_TYPE_STRING, "byte-stream", "alignment",
                             G_TYPE_STRING, "au", "width", G_TYPE_INT, format.VideoWidth, "height",
                             G_TYPE_INT, format.VideoHeight, nullptr);
}

std::vector<std::string> DecodersFor(const VideoFormat& format) {
  InitGStreamer();
  GstCaps* caps = StreamCaps(format);
  // Any decoder ranked for automatic use; ones marked "do not use" (rank none) are left out.
  GList* decoders = gst_element_factory_list_get_elements(
      GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_VIDEO, GST_RANK_MARGINAL);
  // FALSE keeps any factory whose sink template can intersect the caps, not only those that are a
  // subset of it, so a decoder with a wider template still counts.
  GList* matching = gst_element_factory_list_filter(decoders, caps, GST_PAD_SINK, FALSE);
  matching = g_list_sort(matching, gst_plugin_feature_rank_compare_func);
  std::vector<std::string> names;
  for (GList* item = matching; item; item = item->next)
    names.emplace_back(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(item->data)));
  // The filtered list holds its own references to the factories, so both lists are freed.
  gst_plugin_feature_list_free(matching);
  gst_plugin_feature_list_free(decoders);
  gst_caps_unref(caps);
  return names;
}

std::string CheckVideoDecoders() {
  std::string message;
  // Both missing-codec lines can appear, joined by a carriage return.
  if (DecodersFor(VideoFormat{}).empty()) message += "Codec for H264 video stream not found\r";
  if (DecodersFor(VideoFormat{}.AsMpeg4()).empty()) message += "Codec for MPEG4.2 video stream not found\r";
  if (message.empty()) return message;
  return message + "\r\rPlease install codecs, e.g. \"gstreamer1.0-libav\" package";
}

GstElement* MakeDecoder(const VideoFormat& format, GstCaps* caps) {
  for (const std::string& name : DecodersFor(format)) {
    GstElement* decoder = gst_element_factory_make(name.c_str(), nullptr);
    if (!decoder) continue;
    GstPad* sink = gst_element_get_static_pad(decoder, "sink");
    // A matching template does not prove that the pad accepts these exact caps, including the
    // picture size, so the pad itself is asked; a decoder with no sink pad counts as refusing.
    const bool accepts = sink && gst_pad_query_accept_caps(sink, caps);
    if (sink) gst_object_unref(sink);
    if (accepts) return decoder;
    // The floating reference is sunk first so that the unref frees the element.
    gst_object_unref(gst_object_ref_sink(decoder));
  }
  return nullptr;
}

void LoadDecoders() {
  for (const VideoFormat& format : {VideoFormat{}, VideoFormat{}.AsMpeg4()}) {
    GstCaps* caps = StreamCaps(format);
    // Made only for its side effect of loading the code and then released at once.
    if (GstElement* decoder = MakeDecoder(format, caps)) gst_object_unref(gst_object_ref_sink(decoder));
    gst_caps_unref(caps);
  }
}

// The decoder's frame threading would hold back a frame per thread: decode each frame as it
// comes, on one thread (the drone's frames are small enough that waking helper threads for
// their slices costs more than it saves).
void ConfigureDecoder(GstElement* decoder) {
  GObjectClass* type = G_OBJECT_GET_CLASS(decoder);
  // Each property is looked up first because not every decoder has it.
  if (g_object_class_find_property(type, "thread-type"))
    gst_util_set_object_arg(G_OBJECT(decoder), "thread-type", "slice");
  if (g_object_class_find_property(type, "max-threads")) g_object_set(decoder, "max-threads", 1, nullptr);
}

}  // namespace ornix
