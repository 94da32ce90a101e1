#pragma once
// The Debug window: choose the log file and its channels.

#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace ornix {

class DebugLog;

class TDebugForm : public QDialog {
  Q_OBJECT
 public:
  TDebugForm(DebugLog& log, QWidget* parent);

  void ChooseFileClick();  // "...": choose the file
  void OkClick();          // OK: restart the log
  void CancelClick();      // Cancel

  // Takes the file name as the file dialog would; tests and the button share it.
  void ChooseFile(const QString& fileName);

 protected:
  // Shows the log as it runs (file and channels), so OK without a change keeps it.
  void showEvent(QShowEvent* event) override;

 private:
  DebugLog& log_;
  QLineEdit* SCFrameEdit1;
  QGroupBox* SCCheckGroup1;
  std::array<QCheckBox*, 5> checks_{};
};

}  // namespace ornix
