#include "video/decoder_renewal.h"

#include <gst/gst.h>

#include "video/live_source.h"
#include "video/video_decoders.h"

namespace ornix {

std::shared_ptr<DecoderRenewal> DecoderRenewal::Watch(GstElement* bin, GstElement* source,
                                                      GstElement* decoder, GstElement* next) {
  auto renewal = std::make_shared<DecoderRenewal>(bin, source, decoder, next);
  GstPad* out = gst_element_get_static_pad(source, "src");
  if (!out) return renewal;
  gst_pad_add_probe(
      out, GST_PAD_PROBE_TYPE_BUFFER,
      [](GstPad*, GstPadProbeInfo* info, gpointer data) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        GstReferenceTimestampMeta* arrival =
            gst_buffer_get_reference_timestamp_meta(buffer, ArrivalTimeCaps());
        (*static_cast<std::shared_ptr<DecoderRenewal>*>(data))
            ->FrameIn(arrival ? static_cast<int64_t>(arrival->timestamp) : 0,
                      !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT));
        return GST_PAD_PROBE_OK;
      },
      new std::shared_ptr<DecoderRenewal>(renewal),
      [](gpointer data) { delete static_cast<std::shared_ptr<DecoderRenewal>*>(data); });
  gst_object_unref(out);
  return renewal;
}

void DecoderRenewal::FrameIn(int64_t arrivalNs, bool keyFrame) {
  if (keyFrame && monitor_.Lagging()) Renew();
  monitor_.FrameIn(arrivalNs);
}

// On the streaming thread, between two frames: the source is not pushing (this thread is its
// push) and the decoder decodes on the calling thread, so nothing is inside it.
void DecoderRenewal::Renew() {
  // A pipeline on its way down keeps its decoder: the swap would race the state change.
  GST_OBJECT_LOCK(bin_);
  const bool playing = GST_STATE_TARGET(bin_) == GST_STATE_PLAYING;
  GST_OBJECT_UNLOCK(bin_);
  if (!playing) return;
  GstElement* fresh = gst_element_factory_create(gst_element_get_factory(decoder_), nullptr);
  if (!fresh) return;
  ConfigureDecoder(fresh);

  gst_element_unlink_many(source_, decoder_, next_, nullptr);
  gst_element_set_state(decoder_, GST_STATE_NULL);
  gst_bin_remove(GST_BIN(bin_), decoder_);  // the bin's reference was the last one
  decoder_ = fresh;
  gst_bin_add(GST_BIN(bin_), fresh);
  // The source's stream and caps events reach the new decoder ahead of this key frame.
  gst_element_link_many(source_, fresh, next_, nullptr);
  gst_element_sync_state_with_parent(fresh);
  monitor_.Restart();
  ++renewals_;
}

}  // namespace ornix
