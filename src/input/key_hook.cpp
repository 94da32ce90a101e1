#include "input/key_hook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "input/key_codes.h"

namespace ornix {
namespace {

bool IsHookedWindow(QObject* watched) {
  if (!watched->isWidgetType()) return false;
  const QString name = static_cast<QWidget*>(watched)->window()->objectName();
  return name == "MainForm" || name == "JoyForm";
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

KeyHook::KeyHook(const PilotInput& input, DirectionButtons directions, ActionButtons actions, QObject* parent)
    : QObject(parent), input_(input), directions_(directions), actions_(actions) {
  qApp->installEventFilter(this);
}

KeyHook::~KeyHook() { qApp->removeEventFilter(this); }

bool KeyHook::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !IsHookedWindow(watched)) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // The desktop repeats a held key as a stream of presses; each would flip a toggle action. The
  // pad's own repeat sets the pace of a held direction instead.
  if (key->isAutoRepeat()) return true;
  const bool down = type == QEvent::KeyPress;
  const PilotInput::PadButtons pressed = input_.PadButtonsForKey(VirtualKeyOf(key->key(), key->modifiers()));
  if (pressed.direction) SendMouse(directions_[*pressed.direction], down);
  if (pressed.action) SendMouse(actions_[*pressed.action], down);
  return true;
}

}  // namespace ornix
