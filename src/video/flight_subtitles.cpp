#include "video/flight_subtitles.h"

#include <algorithm>

#include "video/osd.h"

namespace ornix {

std::string FlightSubtitleText(int heading, int altitude, int vx, int vy, int battery,
                               std::optional<uint32_t> flightTimeMs, bool lowBattery) {
  std::string text = OsdFiguresText(heading, altitude, vx, vy) + "\n" + OsdBatteryText(battery);
  if (flightTimeMs) text.append(" | ").append(OsdFlightTimeText(*flightTimeMs));
  if (lowBattery) text.append("  ").append(kOsdLowBattery);
  return text;
}

std::optional<SubtitleEntry> SubtitleTimeline::Shown(int64_t arrivalNs, std::string text) {
  if (lastArrivalNs_ && arrivalNs - *lastArrivalNs_ < kMinSpacingNs) return std::nullopt;
  lastArrivalNs_ = arrivalNs;
  if (!startNs_) {
    waiting_ = SubtitleEntry{arrivalNs, std::move(text)};
    return std::nullopt;
  }
  return Enter(arrivalNs - *startNs_, std::move(text));
}

std::optional<SubtitleEntry> SubtitleTimeline::Frame(int64_t startNs, int64_t frameNs) {
  std::optional<SubtitleEntry> due;
  if (!startNs_) {
    startNs_ = startNs;
    // The first picture shows the figures of its moment, unless they are stale already.
    if (waiting_ && startNs - waiting_->TimeNs < kMaxShownNs)
      due = Enter(waiting_->TimeNs - startNs, std::move(waiting_->Text));
    waiting_.reset();
  } else if (shownSinceNs_ && frameNs >= *shownSinceNs_ + kMaxShownNs) {
    due = Enter(*shownSinceNs_ + kMaxShownNs, kBlank, false);
  }
  positionNs_ = std::max(positionNs_, frameNs + 1);
  return due;
}

SubtitleEntry SubtitleTimeline::Enter(int64_t sinceNs, std::string text, bool figures) {
  const int64_t time = std::max(sinceNs, positionNs_);
  positionNs_ = time;
  shownSinceNs_ = figures ? std::optional<int64_t>(sinceNs) : std::nullopt;
  return {time, std::move(text)};
}

}  // namespace ornix
