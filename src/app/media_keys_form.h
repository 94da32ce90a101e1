#pragma once
// The "Video Keys" window: what records, takes a snapshot and toggles full screen, chosen from
// the same keys and joystick buttons as the flight actions, plus F9..F12. OK hands the choice on;
// a key or button a flight binding uses is refused, as it always flies.

#include <QDialog>
#include <array>
#include <functional>

#include "input/media_bindings.h"

class QComboBox;
class QLabel;

namespace ornix {

class TMediaKeysForm final : public QDialog {
  Q_OBJECT
 public:
  // `flightUse` says what a key or button flies, or nothing when no flight binding uses it.
  TMediaKeysForm(std::function<void(const MediaBindings&)> accepted,
                 std::function<std::string(int32_t)> flightUse, QWidget* parent);

  // Opens the window on the bindings in effect.
  void Edit(const MediaBindings& current);

 private:
  std::array<QComboBox*, kMediaCommands> lists_{};  // CmbRecord, CmbSnapshot, CmbFullScreen
  // Why a choice was refused, or empty when none was.
  QString Refusal(const MediaBindings& chosen) const;

  std::function<void(const MediaBindings&)> accepted_;
  std::function<std::string(int32_t)> flightUse_;
  QLabel* LRefused;
};

}  // namespace ornix
