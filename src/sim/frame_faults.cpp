/*
 * Applies the split-frames and merge-frames faults through FrameWriteCutter. Cut carries a
 * held-back tail from one call into the next, so frames must go through it in sending order, with
 * Reset between streams. ScramblePayload keeps no state and works on one frame alone.
 */
#include "sim/frame_faults.h"

#include <algorithm>
#include <utility>

namespace ornix::sim {
namespace {

constexpr size_t kMaxHeldBack = 2000;  // bytes of a frame that merge-frames may carry over

}  // namespace

std::vector<std::string> FrameWriteCutter::Cut(std::string frame) {
  frame.insert(0, std::exchange(heldBack_, {}));
  // The tail is 1 to min(size - 1, 2000) bytes, so at least one byte of the frame is still sent
  // now. Example: a 500-byte frame holds back 1 to 499 bytes.
  if (merge_ && frame.size() > 1 && std::bernoulli_distribution(0.5)(random_)) {
    const size_t tail =
        std::uniform_int_distribution<size_t>(1, std::min(frame.size() - 1, kMaxHeldBack))(random_);
    heldBack_ = frame.substr(frame.size() - tail);
    frame.resize(frame.size() - tail);
  }
  if (!split_ || frame.size() < 2) return {std::move(frame)};
  // Picks 1 to 3 cut points in 1..size-1 and drops duplicates, giving 2 to 4 non-empty pieces.
  // Example: cuts at 3 and 7 split 10 bytes as 3, 4 and 3.
  const int cuts = std::uniform_int_distribution<int>(1, 3)(random_);
  std::vector<size_t> at;
  for (int i = 0; i < cuts; ++i)
    at.push_back(std::uniform_int_distribution<size_t>(1, frame.size() - 1)(random_));
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  std::vector<std::string> pieces;
  size_t from = 0;
  for (size_t cut : at) {
    pieces.push_back(frame.substr(from, cut - from));
    from = cut;
  }
  pieces.push_back(frame.substr(from));
  return pieces;
}

void ScramblePayload(std::string& frame, std::mt19937& random) {
  if (frame.size() < 8) return;
  // The header size is read little-endian from bytes 6 and 7. A header covering the whole frame
  // leaves nothing to scramble.
  const size_t headerSize =
      static_cast<uint8_t>(frame[6]) | static_cast<size_t>(static_cast<uint8_t>(frame[7])) << 8;
  if (headerSize >= frame.size()) return;
  std::uniform_int_distribution<int> byte(0, 255);
  for (size_t i = headerSize; i < frame.size(); ++i) frame[i] = static_cast<char>(byte(random));
  static constexpr char kNalBytes[] = {0x65, 0x41, 0x01, 0x25, 0x21, 0x67, 0x68};
  // Half the time, with at least 5 payload bytes, the first five bytes become the start code and
  // one table byte, so the frame's size is unchanged.
  if (frame.size() - headerSize < 5 || byte(random) % 2) return;
  frame.replace(headerSize, 5, std::string("\0\0\0\1", 4) + kNalBytes[byte(random) % std::size(kNalBytes)]);
}

}  // namespace ornix::sim
