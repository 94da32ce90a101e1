/*
 * Lists the codec and bit-rate mode choices with the values the drone uses, maps table values to
 * list indices, and snaps bit rates to multiples of kBitrateStep. It also builds the command
 * script for the video window's OK.
 */
#include "config/video_settings.h"

#include <algorithm>
#include <array>
#include <string>

#include "config/settings_commands.h"
#include "config/trackbar_scale.h"

namespace ornix {
namespace {

// The numbers are the video_codec values sent to the drone and kept as item data.
constexpr std::array<VideoChoice, 5> kCodecs = {{
    {"MP4_360P", 128},
    {"H264_360P", 129},
    {"MP4_360P & H264_720P", 130},
    {"H264_720P", 131},
    {"MP4_360P & H264_360P", 132},
}};

constexpr std::array<VideoChoice, 3> kModes = {{{"Max Bitrate", 0}, {"Variable", 1}, {"Bitrate", 2}}};

}  // namespace

std::span<const VideoChoice> VideoCodecs() { return kCodecs; }
std::span<const VideoChoice> BitrateModes() { return kModes; }

// Linear search; a codec not in the list gives nullopt.
std::optional<int> CodecIndexOf(int codec) {
  for (size_t i = 0; i < kCodecs.size(); ++i)
    if (kCodecs[i].value == codec) return static_cast<int>(i);
  return std::nullopt;
}

// Out-of-range modes take the nearest index: 7 gives 2, -1 gives 0.
int BitrateModeIndexOf(int mode) { return std::clamp(mode, 0, static_cast<int>(kModes.size()) - 1); }

int64_t SnapBitrate(double bitrate) {
  // Rounds the step count half to even, then multiplies back in int64_t.
  return static_cast<int64_t>(RoundHalfEven(bitrate / kBitrateStep)) * kBitrateStep;
}

// Divides by 100 to undo the trackbar's scaling, then snaps.
int BitrateOfPosition(int position) { return static_cast<int>(SnapBitrate(position / 100.0)); }

CommandScript VideoSettingsScript(const ConfigTable& table, std::function<void()> reread) {
  CommandScript script;
  AddSetting(script, "video:max_bitrate", std::to_string(table.max_bitrate), kSettingGapMs);
  AddSetting(script, "video:bitrate", std::to_string(table.bitrate), kSettingGapMs);
  AddSetting(script, "video:video_codec", std::to_string(table.video_codec), kSettingGapMs);
  AddSetting(script, "video:bitrate_ctrl_mode", std::to_string(table.bitrate_ctrl_mode), kSettingGapMs);
  AddSetting(script, "video:codec_fps", std::to_string(table.codec_fps), kSettingGapMs);
  // The last pair has no wait; the reread follows straight after.
  AddSetting(script, "video:video_on_usb", SettingFlag(table.video_on_usb), 0);
  script.AddAction(std::move(reread));
  return script;
}

}  // namespace ornix
