#include "sim/recorded_video.h"

#include <algorithm>
#include <optional>

#include "sim/file_bytes.h"
#include "sim/pave_header.h"

namespace ornix::sim {
namespace {

const std::string kStartCode("\0\0\0\1", 4);
constexpr uint8_t kNalTypeSps = 7;

// H.264 as Matroska stores it: each unit behind its length, the parameter sets in the codec
// private data (an AVC configuration record).
struct AvcConfig {
  size_t lengthSize = 4;
  std::string parameterSets;  // as a byte stream
};

std::optional<AvcConfig> ReadAvcConfig(const std::string& record) {
  if (record.size() < 6 || static_cast<uint8_t>(record[0]) != 1) return std::nullopt;
  AvcConfig config;
  config.lengthSize = (static_cast<uint8_t>(record[4]) & 3u) + 1;
  size_t at = 5;
  // The sequence sets' count in the low five bits, then each set; the same for the picture sets
  // with a count of eight bits.
  for (const uint8_t countMask : {uint8_t{0x1F}, uint8_t{0xFF}}) {
    if (at >= record.size()) return std::nullopt;
    const int count = static_cast<uint8_t>(record[at++]) & countMask;
    for (int i = 0; i < count; ++i) {
      if (record.size() - at < 2) return std::nullopt;
      const size_t length =
          static_cast<size_t>(static_cast<uint8_t>(record[at]) << 8 | static_cast<uint8_t>(record[at + 1]));
      at += 2;
      if (record.size() - at < length) return std::nullopt;
      config.parameterSets += kStartCode + record.substr(at, length);
      at += length;
    }
  }
  return config;
}

// One frame's length-prefixed units as a byte stream; nothing when a length runs past the frame.
std::optional<std::string> ToByteStream(const std::string& frame, const AvcConfig& config, bool* hasSps) {
  std::string out;
  size_t at = 0;
  while (at < frame.size()) {
    if (frame.size() - at < config.lengthSize) return std::nullopt;
    size_t length = 0;
    for (size_t i = 0; i < config.lengthSize; ++i) length = length << 8 | static_cast<uint8_t>(frame[at + i]);
    at += config.lengthSize;
    if (length == 0 || frame.size() - at < length) return std::nullopt;
    if ((static_cast<uint8_t>(frame[at]) & 0x1F) == kNalTypeSps) *hasSps = true;
    out += kStartCode;
    out.append(frame, at, length);
    at += length;
  }
  return out;
}

// MPEG-4 part 2: a frame that starts with a visual object sequence, object or object layer
// header carries its configuration already.
bool StartsWithConfiguration(const std::string& frame) {
  return frame.size() >= 4 && frame.compare(0, 3, std::string("\0\0\1", 3)) == 0 &&
         (static_cast<uint8_t>(frame[3]) == 0xB0 || static_cast<uint8_t>(frame[3]) <= 0x2F);
}

}  // namespace

bool RecordedFrames(const MatroskaVideo& video, uint64_t startMs, std::vector<CapturedFrame>* frames,
                    std::string* error) {
  const bool h264 = video.codecId == "V_MPEG4/ISO/AVC";
  const bool mpeg4 = video.codecId.rfind("V_MPEG4/ISO/", 0) == 0 && !h264;
  if (!h264 && !mpeg4) {
    *error = "the recording's codec " + video.codecId + " is not one the drone sends";
    return false;
  }
  std::optional<AvcConfig> avc;
  if (h264 && !video.codecPrivate.empty()) {
    avc = ReadAvcConfig(video.codecPrivate);
    if (!avc) {
      *error = "the recording's H.264 configuration is damaged";
      return false;
    }
  }
  PaveFrameInfo info;
  info.codec = h264 ? kPaveCodecH264 : kPaveCodecMpeg4;
  SetPaveSize(info, video.width, video.height);
  for (const MatroskaFrame& recorded : video.frames) {
    // Past 49 days of flight a time no longer fits the frame's field: a damaged time.
    const uint64_t due = startMs + static_cast<uint64_t>(recorded.timeMs);
    if (due > UINT32_MAX) continue;
    std::string payload;
    if (avc) {
      bool hasSps = false;
      std::optional<std::string> stream = ToByteStream(recorded.bytes, *avc, &hasSps);
      if (!stream) continue;
      payload = recorded.keyFrame && !hasSps ? avc->parameterSets + *stream : *std::move(stream);
    } else {
      // A byte stream already (H.264 stored without a configuration record) or MPEG-4 part 2.
      const bool configure = mpeg4 && recorded.keyFrame && !StartsWithConfiguration(recorded.bytes);
      payload = configure ? video.codecPrivate + recorded.bytes : recorded.bytes;
    }
    if (payload.empty()) continue;
    info.payloadSize = static_cast<uint32_t>(payload.size());
    info.frameType = recorded.keyFrame ? kPaveFrameI : kPaveFrameP;
    info.timestampMs = static_cast<uint32_t>(due);
    frames->push_back({BuildPaveHeader(info), std::move(payload), info.timestampMs});
  }
  return true;
}

bool LoadRecordedFrames(const std::string& path, uint64_t startMs, std::vector<CapturedFrame>* frames,
                        std::string* error) {
  const std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes) {
    *error = "cannot read the recording " + path;
    return false;
  }
  MatroskaVideo video;
  if (!ParseMatroskaVideo(*bytes, &video, error) || !RecordedFrames(video, startMs, frames, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

std::vector<CapturedFrame> LoadFlightVideo(const std::vector<ReplayRecording>& recordings,
                                           std::vector<std::string>* warnings) {
  std::vector<CapturedFrame> frames;
  for (const ReplayRecording& recording : recordings) {
    std::string error;
    if (!LoadRecordedFrames(recording.path, recording.ms, &frames, &error))
      warnings->push_back(error + "; the flight plays without it");
  }
  std::stable_sort(frames.begin(), frames.end(),
                   [](const auto& a, const auto& b) { return a.timestampMs < b.timestampMs; });
  return frames;
}

}  // namespace ornix::sim
