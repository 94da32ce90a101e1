#pragma once
// Keeping the screen awake while the pilot flies: the desktop is asked to hold its screen saver
// while input keeps coming, and released once the input has been quiet for a while.

#include <cstdint>

namespace ornix {

// The desktop's side (a D-Bus call in the program); both calls do nothing when there is no desktop.
class ScreenSaverInhibitor {
 public:
  virtual ~ScreenSaverInhibitor() = default;
  virtual void Inhibit() = 0;
  virtual void UnInhibit() = 0;
};

class KeepAwake {
 public:
  // Long enough for a hover with the stick at rest, short enough that a forgotten session lets
  // the screen sleep: the usual screen-saver delay of a desktop.
  static constexpr uint32_t kQuietMs = 5 * 60 * 1000;

  explicit KeepAwake(ScreenSaverInhibitor& inhibitor) : inhibitor_(inhibitor) {}

  void UserActive(uint32_t now);
  // Releases the screen saver when nothing came for more than `kQuietMs`.
  void Check(uint32_t now);

 private:
  ScreenSaverInhibitor& inhibitor_;
  bool inhibited_ = false;
  uint32_t lastActive_ = 0;
};

}  // namespace ornix
