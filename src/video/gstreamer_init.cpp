/*
 * Initialises GStreamer at most once per process through std::call_once, and makes elements by
 * factory name, recording each name that fails.
 */
#include "video/gstreamer_init.h"

#include <gst/gst.h>

#include <mutex>

namespace ornix {

void InitGStreamer() {
  static std::once_flag once;
  std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

GstElement* MakeElement(const char* factory, std::vector<std::string>& missing) {
  GstElement* element = gst_element_factory_make(factory, nullptr);
  if (!element) missing.emplace_back(factory);
  return element;
}

}  // namespace ornix
