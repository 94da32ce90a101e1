#pragma once
// The drone's video encoder settings as the video settings window shows them: the codec and mode
// lists, the frame rate and the two bit-rate trackbars, and the commands that send them.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "config/command_script.h"
#include "config/config_table.h"

namespace ornix {

struct VideoChoice {
  std::string_view caption;
  int value;
};

// The codec list, selected by the drone's codec number; recording on USB needs the first one.
std::span<const VideoChoice> VideoCodecs();
// The bit-rate control modes, selected by their position in the list.
std::span<const VideoChoice> BitrateModes();

// The codec item that shows `codec`, or nothing when the list has no such number (the list then
// keeps its selection while the table keeps the number).
std::optional<int> CodecIndexOf(int codec);
// The mode item that shows `mode`; a mode beyond the list shows the last item.
int BitrateModeIndexOf(int mode);

inline constexpr int kMinFps = 15;
inline constexpr int kMaxFps = 30;

// Bit rates move in steps of 250 of the drone's unit, over 250 to 4000.
inline constexpr float kMinBitrate = 250;
inline constexpr float kMaxBitrate = 4000;
inline constexpr int kBitrateStep = 250;
inline constexpr int kBitrateTicks = 15;

// The nearest multiple of 250, halves to the even multiple.
int64_t SnapBitrate(double bitrate);
// A bit-rate trackbar's position (the bit rate times 100) as the bit rate it stands for.
int BitrateOfPosition(int position);

// OK: maximum bit rate, bit rate, codec, mode, frame rate and USB recording, each followed by
// "AT*CTRL=#,5,0", 20 ms after each pair but the last; then `reread`.
CommandScript VideoSettingsScript(const ConfigTable& table, std::function<void()> reread);

}  // namespace ornix
