/*
 * Keeps the recording and snapshot text up to date on the injected clock. Each event method takes
 * its start tick from the clock and refreshes at once. Service, called when a wait runs out, fires
 * the recorder check and drops an expired confirmation. It then returns the shortest wait among
 * the check, the REC clock's next whole second and the confirmation's end. Refresh passes on only
 * text that differs from what was last shown.
 */
#include "video/media_status.h"

#include <algorithm>

#include "video/media_files.h"

namespace ornix {
namespace {

constexpr uint32_t kSecondMs = 1000;

}  // namespace

void MediaStatus::RecordingStarted() {
  const uint32_t now = clock_.TickCount();
  recordingStartTick_ = now;
  // Stopping first restarts the check's period from this tick even while a recording is already
  // running.
  recorderCheck_.Stop();
  recorderCheck_.Start(now);
  Refresh(now);
  // Service's last returned wait no longer covers the new check or confirmation.
  NotifyScheduleChanged();
}

void MediaStatus::RecordingStopped() {
  recorderCheck_.Stop();
  Refresh(clock_.TickCount());
}

void MediaStatus::SnapshotSaved() {
  const uint32_t now = clock_.TickCount();
  confirmationStartTick_ = now;
  Refresh(now);
  NotifyScheduleChanged();
}

std::optional<uint32_t> MediaStatus::Service() {
  const uint32_t now = clock_.TickCount();
  if (recorderCheck_.Due(now)) {
    recorderCheck_.Fired(now);
    display_.CheckRecorder();  // a failed recorder stops the recording from here
  }
  // Clearing the expired confirmation lets Service return nothing once no recording runs either.
  if (confirmationStartTick_ && TicksSince(now, *confirmationStartTick_) >= kConfirmationMs)
    confirmationStartTick_.reset();
  Refresh(now);

  std::optional<uint32_t> next;
  // The first candidate sets `next`; each later one can only shorten it.
  const auto sooner = [&next](uint32_t ms) { next = std::min(next.value_or(ms), ms); };
  if (recorderCheck_.Running()) {
    sooner(recorderCheck_.MsUntilDue(now));
    // Started at tick 1000, now 3700: 2700 ms elapsed, 1000 - 700 gives 300 ms until "REC 00:03".
    sooner(kSecondMs - TicksSince(now, recordingStartTick_) % kSecondMs);  // the clock's next second
  }
  if (confirmationStartTick_) sooner(kConfirmationMs - TicksSince(now, *confirmationStartTick_));
  return next;
}

std::string MediaStatus::Text(uint32_t now) const {
  std::string text = recorderCheck_.Running() ? RecordingClockText(TicksSince(now, recordingStartTick_)) : "";
  if (confirmationStartTick_ && TicksSince(now, *confirmationStartTick_) < kConfirmationMs)
    text += (text.empty() ? "" : "  ") + std::string("SNAPSHOT SAVED");
  return text;
}

void MediaStatus::Refresh(uint32_t now) {
  std::string text = Text(now);
  // Calls within the same displayed second give equal text, so the display is not called again.
  if (text == shown_) return;
  shown_ = std::move(text);
  display_.ShowMediaStatus(shown_);
}

}  // namespace ornix
