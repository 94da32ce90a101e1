#pragma once
// A push button whose caption may hold carriage returns as line breaks, and whose face colour
// is set directly.

#include <QPushButton>

namespace ornix {

class CaptionButton : public QPushButton {
  Q_OBJECT
 public:
  CaptionButton(const QString& objectName, QWidget* parent);
  void SetFaceColor(const QColor& color);
  QColor FaceColor() const { return face_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor face_;
};

}  // namespace ornix
