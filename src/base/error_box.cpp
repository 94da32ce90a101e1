/*
 * Shows a non-modal critical box owned by the parent, reusing a visible box with the same title
 * and text instead of stacking copies.
 */
#include "base/error_box.h"

#include <QMessageBox>

namespace ornix {

QMessageBox* ShowErrorBox(QWidget* parent, const QString& title, const QString& message,
                          ErrorBoxFocus focus) {
  for (QMessageBox* open : parent->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly)) {
    if (open->isVisible() && open->windowTitle() == title && open->text() == message) {
      if (focus == ErrorBoxFocus::Take) open->raise();
      return open;
    }
  }
  auto* box = new QMessageBox(QMessageBox::Critical, title, message, QMessageBox::Ok, parent);
  // A closed box deletes itself, so the search above never returns a dead one.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->setAttribute(Qt::WA_ShowWithoutActivating, focus == ErrorBoxFocus::LeaveKeyboard);
  box->show();
  return box;
}

}  // namespace ornix
