/*
 * Centres a window of the given size on the main window and clamps each coordinate at zero, e.g.
 * left 50, width 800 and a window 1000 wide give 50 - 100 = -50, so 0.
 */
#include "config/window_placement.h"

#include <algorithm>

namespace ornix {

WindowOrigin CentredOn(const WindowRect& main, int width, int height) {
  return {std::max(0, main.left + (main.width - width) / 2),
          std::max(0, main.top + (main.height - height) / 2)};
}

}  // namespace ornix
