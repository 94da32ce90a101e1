#pragma once
// A recording's subtitle track: the panel's flight figures as text, one entry per telemetry update
// shown, on the recording's timeline (see RecordingTimeline), so that any player shows the flight
// over the picture. Plain C++: the recorder writes what this decides.

#include <cstdint>
#include <optional>
#include <string>

namespace ornix {

// One entry's text: the panel's figures line, then the battery with the flight time while control
// is on (`flightTimeMs`) and the warning while the battery is low. Without the panel's Wi-Fi
// quality: that belongs to the ground station's link, not to the flight.
std::string FlightSubtitleText(int heading, int altitude, int vx, int vy, int battery,
                               std::optional<uint32_t> flightTimeMs, bool lowBattery);

struct SubtitleEntry {
  int64_t TimeNs = 0;  // on the recording's timeline
  std::string Text;
  bool operator==(const SubtitleEntry&) const = default;
};

// When the entries play. An entry is written without a duration, as it comes: in Matroska it then
// lasts until the next one, and a killed writer's file keeps every entry up to its last frame.
// Figures not renewed for kMaxShownNs (the telemetry stopped) are taken off by a blank entry (a
// blank rather than no text, which a player might skip and leave the figures on).
// The muxer takes a frame only once the text stream has passed its time, so the stream's position
// follows the video, and no entry is ever timed before it.
class SubtitleTimeline {
 public:
  static constexpr int64_t kMinSpacingNs = 100'000'000;  // at most 10 entries a second
  static constexpr int64_t kMaxShownNs = 1'000'000'000;
  static constexpr const char* kBlank = " ";

  // Telemetry shown at `arrivalNs` (the clock of the frames' arrival times): the entry to write
  // now, if any. Text that comes before the first frame waits for it.
  std::optional<SubtitleEntry> Shown(int64_t arrivalNs, std::string text);
  // The frame at `frameNs` on the timeline that began at arrival time `startNs`: the entry due
  // before it, if any (the figures that waited for the first frame, or the blank that takes stale
  // figures off). The position then passes the frame.
  std::optional<SubtitleEntry> Frame(int64_t startNs, int64_t frameNs);
  // No entry comes before this time any more.
  int64_t Position() const { return positionNs_; }

 private:
  // The entry for figures shown since `sinceNs` on the timeline (or for the blank after them),
  // never before the position.
  SubtitleEntry Enter(int64_t sinceNs, std::string text, bool figures = true);

  std::optional<int64_t> startNs_;
  std::optional<int64_t> lastArrivalNs_;  // of the last text taken
  std::optional<SubtitleEntry> waiting_;  // before the first frame; TimeNs is its arrival time
  std::optional<int64_t> shownSinceNs_;   // figures on screen since then
  int64_t positionNs_ = 0;
};

}  // namespace ornix
