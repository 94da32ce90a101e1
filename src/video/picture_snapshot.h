#pragma once
// A snapshot of the live picture at its full decoded size, saved as PNG. The decoding thread only
// copies the planes; conversion and saving run on a pool thread, so no frame waits for the disk.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "video/picture_convert.h"

namespace ornix {

// Pool thread: the saved file, or the reason it could not be saved.
struct SnapshotResult {
  bool saved = false;
  QString path;
  QString error;
};
using SnapshotDone = std::function<void(const SnapshotResult&)>;

struct SnapshotRequest {
  QString path;
  SnapshotDone done;
};

// Decoding thread: copies `picture` and saves it to the request's path off that thread.
void SaveSnapshot(const YuvPicture& picture, SnapshotRequest request);

}  // namespace ornix
