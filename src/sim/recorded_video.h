#pragma once
// A recording made by ornix-flight, turned back into the frames the drone sent: H.264 frames
// as a byte stream with their parameter sets in front of each key frame, MPEG-4 part 2 frames
// with their configuration in front of each key frame, all behind "PaVE" headers. The flight
// replay sends them at the times the recording was made.

#include <cstdint>
#include <string>
#include <vector>

#include "sim/captured_stream.h"
#include "sim/flight_replay.h"
#include "sim/matroska_reader.h"

namespace ornix::sim {

// The frames of `video`, each due at `startMs` plus its time in the file (in `timestampMs`).
// False with a message for a codec the drone does not send; damaged frames (units that run past
// the frame, times beyond 32 bits of milliseconds) are left out.
bool RecordedFrames(const MatroskaVideo& video, uint64_t startMs, std::vector<CapturedFrame>* frames,
                    std::string* error);

// The same from a file.
bool LoadRecordedFrames(const std::string& path, uint64_t startMs, std::vector<CapturedFrame>* frames,
                        std::string* error);

// The video of a flight played back: the frames of every recording its log names, in time order.
// A recording that cannot be read is left out with a warning; the telemetry plays without it.
std::vector<CapturedFrame> LoadFlightVideo(const std::vector<ReplayRecording>& recordings,
                                           std::vector<std::string>* warnings);

}  // namespace ornix::sim
