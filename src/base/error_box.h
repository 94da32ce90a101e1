#pragma once
// The program's one error box: not modal, so the link, the video and the pilot's input keep
// running while it is read.

#include <QString>

class QMessageBox;
class QWidget;

namespace ornix {

// Shows `message` under `title` over `parent`, which owns the box until it is closed. When the
// same message is already open there, that box comes to the front instead: a drone or a file that
// keeps failing the same way does not bury the window under copies.
QMessageBox* ShowErrorBox(QWidget* parent, const QString& title, const QString& message);

}  // namespace ornix
