#pragma once
// The About window: title, version and a link to the user guide.

#include <QDialog>

class QLabel;

namespace ornix {

class TAboutForm : public QDialog {
  Q_OBJECT
 public:
  // `guideUrl`: the user guide shipped with the program.
  TAboutForm(const QString& guideUrl, QWidget* parent);

  void GuideLinkClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* LVersion;
  QLabel* SCLabel1;
};

// The user guide installed beside the program (or in the source tree when run from a build).
QString UserGuideUrl(const QString& programFolder);

}  // namespace ornix
