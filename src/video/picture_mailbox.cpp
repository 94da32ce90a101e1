#include "video/picture_mailbox.h"

namespace ornix {

void PictureMailbox::Post(VideoPicture picture) {
  std::lock_guard lock(mutex_);
  if (!window_) return;
  pending_ = std::move(picture);
  if (wakeQueued_) return;
  wakeQueued_ = true;
  // The queued call is discarded by Qt if the window is destroyed before it runs; the window
  // cannot be destroyed while we hold the lock (Detach takes it).
  QMetaObject::invokeMethod(window_, showNewest_, Qt::QueuedConnection);
}

std::optional<VideoPicture> PictureMailbox::Take() {
  std::lock_guard lock(mutex_);
  wakeQueued_ = false;
  std::optional<VideoPicture> picture = std::move(pending_);
  pending_.reset();
  return picture;
}

void PictureMailbox::Detach() {
  std::lock_guard lock(mutex_);
  window_ = nullptr;
  pending_.reset();
}

}  // namespace ornix
