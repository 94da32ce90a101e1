#pragma once
// The application-wide key hook: while the main window or the joystick window is active, every
// key press and release is taken from the focused control, and a bound key presses or releases
// the pad button bound to it, exactly as the mouse would. A bound key is never a shortcut: it
// flies. When the keyboard leaves both windows, whatever the pilot held is let go.

#include <QObject>
#include <array>

#include "input/pilot_input.h"

class QAbstractButton;
class QKeyEvent;

namespace ornix {

class KeyHook final : public QObject {
  Q_OBJECT
 public:
  using DirectionButtons = std::array<QAbstractButton*, kPadDirections>;
  using ActionButtons = std::array<QAbstractButton*, kActionCount>;

  // Installs itself on the application; removed when destroyed.
  KeyHook(PilotInput& input, DirectionButtons directions, ActionButtons actions, QObject* parent = nullptr);
  ~KeyHook() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  PilotInput::PadButtons PadButtonsFor(const QKeyEvent& key) const;
  // The release of every held key and pad button never reaches the program once another window
  // has the keyboard: they are let go now.
  void ReleaseWhenKeyboardLeft();

  PilotInput& input_;
  DirectionButtons directions_;
  ActionButtons actions_;
};

}  // namespace ornix
