#pragma once
// Colours of the windows are given as Windows colour values, 0x00BBGGRR.

#include <QColor>
#include <cstdint>

namespace ornix {

inline QColor FromWindowsColor(uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace ornix
