#include "video/picture_snapshot.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QThreadPool>
#include <memory>

namespace ornix {
namespace {

// A picture's planes with memory of their own.
struct OwnedPicture {
  std::vector<uint8_t> bytes[3];
  YuvPicture view;

  explicit OwnedPicture(const YuvPicture& picture) : view(picture) {
    const int rows[3] = {picture.size.height(), (picture.size.height() + 1) / 2,
                         (picture.size.height() + 1) / 2};
    for (int plane = 0; plane < 3; ++plane) {
      const size_t length = static_cast<size_t>(picture.strides[plane]) * static_cast<size_t>(rows[plane]);
      bytes[plane].assign(picture.planes[plane], picture.planes[plane] + length);
      view.planes[plane] = bytes[plane].data();
    }
  }
};

// Light compression: the file is a little larger, but it takes a few milliseconds instead of
// several times that from two cores the video needs.
constexpr int kPngQuality = 90;

// Under its name only once complete: a viewer watching the folder never opens half a picture.
bool SaveWhole(const QImage& image, const QString& path) {
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG", kPngQuality) && file.commit();
}

SnapshotResult Save(const YuvPicture& picture, const QString& path) {
  SnapshotResult result{false, path, {}};
  const QImage image = ConvertPicture(picture);
  if (image.isNull()) {
    result.error = "The picture could not be converted";
  } else if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    result.error = "The folder " + QFileInfo(path).absolutePath() + " could not be made";
  } else if (!SaveWhole(image, path)) {
    result.error = "The file " + path + " could not be written";
  } else {
    result.saved = true;
  }
  return result;
}

}  // namespace

void SaveSnapshot(const YuvPicture& picture, SnapshotRequest request) {
  auto copy = std::make_shared<OwnedPicture>(picture);
  QThreadPool::globalInstance()->start([copy, request = std::move(request)] {
    const SnapshotResult result = Save(copy->view, request.path);
    if (request.done) request.done(result);
  });
}

}  // namespace ornix
