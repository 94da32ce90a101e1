#include "input/key_hook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include "input/key_codes.h"

namespace ornix {
namespace {

bool IsHookedWindow(const QWidget* widget) {
  if (!widget) return false;
  const QString name = widget->window()->objectName();
  return name == "MainForm" || name == "JoyForm";
}

bool IsHookedWindow(QObject* watched) {
  return watched->isWidgetType() && IsHookedWindow(static_cast<QWidget*>(watched));
}

// A left-button press or release in the middle of the button, as a click would be.
void SendMouse(QAbstractButton* button, bool down) {
  const QPointF centre = QRectF(button->rect()).center();
  QMouseEvent event(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, centre,
                    button->mapToGlobal(centre), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(button, &event);
}

}  // namespace

KeyHook::KeyHook(PilotInput& input, DirectionButtons directions, ActionButtons actions, QObject* parent)
    : QObject(parent), input_(input), directions_(directions), actions_(actions) {
  qApp->installEventFilter(this);
  // Focus moving to another window or a popup menu, the window minimised, the application left or
  // the screen locked: each changes the focus window.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
    if (QApplication::activePopupWidget() || !IsHookedWindow(QApplication::activeWindow()))
      ReleaseWhenKeyboardLeft();
  });
}

KeyHook::~KeyHook() { qApp->removeEventFilter(this); }

PilotInput::PadButtons KeyHook::PadButtonsFor(const QKeyEvent& key) const {
  return input_.PadButtonsForKey(VirtualKeyOf(key.key(), key.modifiers()));
}

bool KeyHook::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool keyEvent =
      type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
  if (!keyEvent || !IsHookedWindow(watched)) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (type == QEvent::ShortcutOverride) {
    // Accepted, the key press comes to the hook instead of starting a shortcut (a video command
    // on the same key): a flight binding always flies.
    const PilotInput::PadButtons bound = PadButtonsFor(*key);
    if (!bound.direction && !bound.action) return false;
    key->accept();
    return true;
  }
  // The desktop repeats a held key as a stream of presses; each would flip a toggle action. The
  // pad's own repeat sets the pace of a held direction instead.
  if (key->isAutoRepeat()) return true;
  const bool down = type == QEvent::KeyPress;
  const PilotInput::PadButtons pressed = PadButtonsFor(*key);
  if (pressed.direction) SendMouse(directions_[*pressed.direction], down);
  if (pressed.action) SendMouse(actions_[*pressed.action], down);
  return true;
}

void KeyHook::ReleaseWhenKeyboardLeft() {
  // Up without a click: the real release, if it ever comes, then finds nothing down.
  for (QAbstractButton* button : directions_) button->setDown(false);
  for (QAbstractButton* button : actions_) button->setDown(false);
  input_.ReleaseHeld();
}

}  // namespace ornix
