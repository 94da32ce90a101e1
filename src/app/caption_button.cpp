/*
 * Paints the button itself: the style draws only the bevel, then the caption is drawn centred and
 * word-wrapped inside a 2-pixel margin, with carriage returns turned into line breaks. The face
 * colour is kept both in face_ and in the palette's Button role.
 */
#include "app/caption_button.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace ornix {

CaptionButton::CaptionButton(const QString& objectName, QWidget* parent) : QPushButton(parent) {
  setObjectName(objectName);
  setFocusPolicy(Qt::NoFocus);
  face_ = palette().color(QPalette::Button);
}

void CaptionButton::SetFaceColor(const QColor& color) {
  face_ = color;
  QPalette p = palette();
  p.setColor(QPalette::Button, color);
  setPalette(p);
  update();
}

void CaptionButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Cleared so the bevel draws no caption of its own under the wrapped one.
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButtonBevel, option);
  QString caption = text();
  caption.replace('\r', '\n');
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawText(rect().adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, caption);
}

}  // namespace ornix
