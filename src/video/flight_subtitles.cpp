/*
 * Formats the flight figures as subtitle text and times each entry on the recording's timeline,
 * turning telemetry arrivals into entries with a start and a duration.
 */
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
  // Figures within 100 ms of the last ones taken are dropped: with the last at 1.00 s, figures at
  // 1.05 s return nothing and the open entry stays on screen.
  if (lastArrivalNs_ && arrivalNs - *lastArrivalNs_ < kMinSpacingNs) return std::nullopt;
  lastArrivalNs_ = arrivalNs;
  if (!startNs_) {
    open_ = SubtitleEntry{arrivalNs, 0, std::move(text)};
    return std::nullopt;
  }
  const int64_t since = arrivalNs - *startNs_;
  std::optional<SubtitleEntry> ended = Close(since);
  open_ = SubtitleEntry{since, 0, std::move(text)};
  return ended;
}

std::optional<SubtitleEntry> SubtitleTimeline::Frame(int64_t startNs, int64_t frameNs) {
  if (!startNs_) {
    startNs_ = startNs;
    // An entry opened before any frame holds a raw arrival time; subtracting the start puts it on
    // the timeline, possibly below zero.
    if (open_) open_->timeNs -= startNs;
  }
  std::optional<SubtitleEntry> ended;
  // An entry opened at 2.0 s is closed by the frame at 3.0 s, ending at 3.0 s.
  if (open_ && frameNs >= open_->timeNs + kMaxShownNs) ended = Close(open_->timeNs + kMaxShownNs);
  lastFrameNs_ = frameNs;
  return ended;
}

std::optional<SubtitleEntry> SubtitleTimeline::Finish() {
  // The last picture stays on screen for a frame's time, less than the figures' spacing.
  return Close(lastFrameNs_ + kMinSpacingNs);
}

std::optional<SubtitleEntry> SubtitleTimeline::Close(int64_t endNs) {
  if (!open_) return std::nullopt;
  SubtitleEntry entry = std::move(*open_);
  open_.reset();
  // Figures shown before the first frame play from it.
  const int64_t start = std::max<int64_t>(entry.timeNs, 0);
  const int64_t end = std::min(endNs, entry.timeNs + kMaxShownNs);
  // An entry shown 1.2 s before the first frame ends at -0.2 s, so it is dropped.
  if (end <= start) return std::nullopt;
  return SubtitleEntry{start, end - start, std::move(entry.text)};
}

}  // namespace ornix
