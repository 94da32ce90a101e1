#pragma once
// What the flight-data panel and the window's title say of recording and snapshots, on the
// injected clock: "REC mm:ss" while recording, counted from the recording's start and changed on
// each whole second of it, and "SNAPSHOT SAVED" for two seconds after a snapshot is saved. While
// recording it also says when to look at the recorder, which only the window's side can reach.

#include <cstdint>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/periodic_timer.h"
#include "base/tick_service.h"

namespace ornix {

class MediaStatusDisplay {
 public:
  virtual ~MediaStatusDisplay() = default;
  // The status text changed; empty when there is nothing to say.
  virtual void ShowMediaStatus(const std::string& status) = 0;
  // While recording, every `MediaStatus::kRecorderCheckMs`: time to see whether the recorder wrote
  // its first frame or failed.
  virtual void CheckRecorder() = 0;
};

class MediaStatus final : public TickService {
 public:
  static constexpr uint32_t kRecorderCheckMs = 250;
  static constexpr uint32_t kConfirmationMs = 2000;

  MediaStatus(const Clock& clock, MediaStatusDisplay& display) : clock_(clock), display_(display) {}

  // The REC clock counts from now; a recording in progress starts over.
  void RecordingStarted();
  void RecordingStopped();
  // The confirmation shows for `kConfirmationMs` from now, however long the last one had left.
  void SnapshotSaved();

  // Checks the recorder and shows the status when due. Returns the milliseconds until either is
  // due next, or nothing while neither a recording nor a confirmation is shown.
  std::optional<uint32_t> Service() override;

 private:
  std::string Text(uint32_t now) const;
  // Shows the status when its text has changed since it was last shown.
  void Refresh(uint32_t now);

  const Clock& clock_;
  MediaStatusDisplay& display_;
  PeriodicTimer recorderCheck_{kRecorderCheckMs};  // runs while recording
  uint32_t recordingStartTick_ = 0;
  std::optional<uint32_t> confirmationStartTick_;
  std::string shown_;
};

}  // namespace ornix
