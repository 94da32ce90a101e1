#pragma once
// The "Video Keys" window: what records, takes a snapshot and toggles full screen, chosen from
// the same keys and joystick buttons as the flight actions, plus F9..F12. OK hands the choice on.

#include <QDialog>
#include <array>
#include <functional>

#include "input/media_bindings.h"

class QComboBox;

namespace ornix {

class TMediaKeysForm final : public QDialog {
  Q_OBJECT
 public:
  TMediaKeysForm(std::function<void(const MediaBindings&)> accepted, QWidget* parent);

  // Opens the window on the bindings in effect.
  void Edit(const MediaBindings& current);

 private:
  std::array<QComboBox*, kMediaCommands> lists_{};  // CmbRecord, CmbSnapshot, CmbFullScreen
  std::function<void(const MediaBindings&)> accepted_;
};

}  // namespace ornix
