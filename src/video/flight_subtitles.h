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
  int64_t timeNs = 0;  // on the recording's timeline
  int64_t durationNs = 0;
  std::string text;
  bool operator==(const SubtitleEntry&) const = default;
};

// When the entries play. An entry lasts until the next figures come, or kMaxShownNs when none
// come (the telemetry stopped: stale figures leave the screen). Players show an entry without a
// duration for one picture only or until the next, so each entry is written once it has ended:
// when the next figures come, when the video passes its longest time, or when the recording ends.
// In the file it then trails the video by its own duration, which players read ahead of; a killed
// writer's file lacks only the figures still on screen.
class SubtitleTimeline {
 public:
  static constexpr int64_t kMinSpacingNs = 100'000'000;  // at most 10 entries a second
  static constexpr int64_t kMaxShownNs = 1'000'000'000;

  // Telemetry shown at `arrivalNs` (the clock of the frames' arrival times) opens the next entry;
  // the entry it ends comes back, to be written. Figures shown before the first frame start it.
  std::optional<SubtitleEntry> Shown(int64_t arrivalNs, std::string text);
  // The frame at `frameNs` on the timeline that began at arrival time `startNs`: the open entry
  // once the video has passed its longest time.
  std::optional<SubtitleEntry> Frame(int64_t startNs, int64_t frameNs);
  // The recording ends: the open entry, shown with the last frame.
  std::optional<SubtitleEntry> Finish();

 private:
  // The open entry ended at `endNs`, unless it has nothing left to show.
  std::optional<SubtitleEntry> Close(int64_t endNs);

  std::optional<int64_t> startNs_;
  std::optional<int64_t> lastArrivalNs_;  // of the last figures taken
  // The figures on screen: timeNs is since when on the timeline (the arrival time until the first
  // frame), no duration yet.
  std::optional<SubtitleEntry> open_;
  int64_t lastFrameNs_ = 0;
};

}  // namespace ornix
