#pragma once
// Where a settings window opens the first time: centred on the main window.

namespace ornix {

struct WindowRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct WindowOrigin {
  int left = 0;
  int top = 0;
};

// Centred on `main`, halves rounded toward zero, never above or left of the screen's origin.
WindowOrigin CentredOn(const WindowRect& main, int width, int height);

}  // namespace ornix
