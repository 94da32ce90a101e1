#pragma once
// The program's one error box: not modal, so the link, the video and the pilot's input keep
// running while it is read.

#include <QString>

class QMessageBox;
class QWidget;

namespace ornix {

// Whether the box takes the keyboard when it opens. A box the program opens by itself while the
// pilot flies leaves it where it is: the release of a held key and the next flight key must not go
// to the box.
enum class ErrorBoxFocus { Take, LeaveKeyboard };

// Shows `message` under `title` over `parent`, which owns the box until it is closed. When the
// same message is already open there, that box comes to the front instead: a drone or a file that
// keeps failing the same way does not bury the window under copies.
QMessageBox* ShowErrorBox(QWidget* parent, const QString& title, const QString& message,
                          ErrorBoxFocus focus = ErrorBoxFocus::Take);

}  // namespace ornix
