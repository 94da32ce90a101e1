#pragma once
// The Wi-Fi quality bar: slices coloured from red at the low end to lime at the high end, so the
// colour of the last slice tells the quality at a glance.

#include <QProgressBar>

namespace ornix {

class WifiBar : public QProgressBar {
  Q_OBJECT
 public:
  explicit WifiBar(QWidget* parent);

  // The colour of the slice at `fraction` (0..1) of the bar's length.
  static QColor SliceColor(double fraction);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace ornix
