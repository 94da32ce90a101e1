#pragma once
// GStreamer is set up once per process, before the first pipeline or registry query; its
// elements are made by name.

#include <string>
#include <vector>

typedef struct _GstElement GstElement;

namespace ornix {

// Safe to call from anywhere, any number of times; only the first call does the work.
void InitGStreamer();

// A new (floating) element of `factory`, or null with the name added to `missing`, for a message
// that names every missing element (MissingElementsText).
GstElement* MakeElement(const char* factory, std::vector<std::string>& missing);

}  // namespace ornix
