#pragma once
// A captured TCP 5555 byte stream, cut into its frames, for replay in place of the test picture.

#include <cstdint>
#include <string>
#include <vector>

namespace ornix::sim {

struct CapturedFrame {
  std::string header;  // as captured, whatever its size
  std::string payload;
  uint32_t timestampMs = 0;
};

class CapturedStream {
 public:
  // Reads every whole frame of the file; a frame cut short at the end is left out. False with a
  // message when the file cannot be read or holds no whole frame.
  bool Load(const std::string& path, std::string* error);
  // Cuts a byte stream into frames; stops at the first byte that does not start a whole frame.
  void Parse(const std::string& bytes);
  const std::vector<CapturedFrame>& frames() const { return frames_; }

 private:
  std::vector<CapturedFrame> frames_;
};

}  // namespace ornix::sim
