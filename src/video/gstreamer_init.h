#pragma once
// GStreamer is set up once per process, before the first pipeline or registry query.

namespace ornix {

// Safe to call from anywhere, any number of times; only the first call does the work.
void InitGStreamer();

}  // namespace ornix
