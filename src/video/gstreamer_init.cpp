#include "video/gstreamer_init.h"

#include <gst/gst.h>

#include <mutex>

namespace ornix {

void InitGStreamer() {
  static std::once_flag once;
  std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

}  // namespace ornix
