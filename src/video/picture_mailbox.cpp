#include "video/picture_mailbox.h"

namespace ornix {

void PixelsReady::Done(bool written) {
  state_.store(written ? kWritten : kFailed);
  state_.notify_all();
}

bool PixelsReady::Wait() const {
  state_.wait(kWriting);
  return state_.load() == kWritten;
}

void PictureMailbox::Post(VideoPicture picture) {
  std::lock_guard lock(mutex_);
  if (!window_) return;
  if (pending_) KeepSpare(std::move(pending_->image));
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
  spares_.clear();
}

void PictureMailbox::Recycle(QImage image) {
  std::lock_guard lock(mutex_);
  if (window_) KeepSpare(std::move(image));
}

QImage PictureMailbox::Spare(const QSize& size) {
  std::lock_guard lock(mutex_);
  // Spares of another size are from before a resize and will not fit again.
  std::erase_if(spares_, [&](const QImage& spare) { return spare.size() != size; });
  for (auto spare = spares_.begin(); spare != spares_.end(); ++spare) {
    if (!spare->isDetached()) continue;
    QImage image = std::move(*spare);
    spares_.erase(spare);
    return image;
  }
  return {};
}

// Under the lock.
void PictureMailbox::KeepSpare(QImage image) {
  if (image.isNull() || spares_.size() >= kSpares) return;
  spares_.push_back(std::move(image));
}

}  // namespace ornix
