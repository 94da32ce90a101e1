#pragma once
// The video faults the simulator does to a frame on its way out: cut into several writes, merged
// with the next one, or its payload scrambled. Plain byte work, apart from the camera.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ornix::sim {

// Cuts a frame's bytes into the writes that carry it. Without faults a frame is one write, as the
// drone sends it; `split-frames` cuts it at random points, `merge-frames` holds back a random tail
// that then travels in front of the next frame.
class FrameWriteCutter {
 public:
  FrameWriteCutter(bool split, bool merge, uint32_t seed) : split_(split), merge_(merge), random_(seed) {}
  std::vector<std::string> Cut(std::string frame);
  // Forgets a held-back tail: the next viewer's stream starts on a frame.
  void Reset() { heldBack_.clear(); }

 private:
  bool split_, merge_;
  std::mt19937 random_;
  std::string heldBack_;
};

// random-payloads: the frame keeps its header (size, number, type), its payload becomes random
// bytes, half the time behind an H.264 start code and a slice or parameter-set byte, so a
// decoder takes it for a damaged picture rather than skipping it.
void ScramblePayload(std::string& frame, std::mt19937& random);

}  // namespace ornix::sim
