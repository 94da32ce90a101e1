/*
 * Edits the DebugLog's file name and channel mask. Each time the dialog is shown, it reloads both
 * from the log. Choosing a file writes the name straight into the log, so Cancel afterwards does
 * not undo it. OK packs the five check boxes into a bit mask and hands the name and mask to
 * Confirm. The dialog closes only when Confirm succeeds and otherwise stays open with an error
 * box. The channel boxes stay disabled until the log has a file name.
 */
#include "app/debug_form.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/debug_log.h"

namespace ornix {

TDebugForm::TDebugForm(DebugLog& log, QWidget* parent) : QDialog(parent), log_(log) {
  setObjectName("DebugForm");
  setWindowTitle("Debug");
  setFixedSize(250, 220);

  auto* Label1 = new QLabel("File name", this);
  Label1->setObjectName("Label1");
  SCFrameEdit1 = new QLineEdit(this);
  SCFrameEdit1->setObjectName("SCFrameEdit1");
  SCFrameEdit1->setReadOnly(true);
  auto* SCButton1 = new QPushButton("...", this);
  SCButton1->setObjectName("SCButton1");
  SCButton1->setFixedWidth(28);

  SCCheckGroup1 = new QGroupBox("Debug items", this);
  SCCheckGroup1->setObjectName("SCCheckGroup1");
  SCCheckGroup1->setEnabled(false);
  auto* grid = new QGridLayout(SCCheckGroup1);
  const char* captions[] = {"joystick", "UDP 5556 out", "UDP 5554 in", "TCP 5559 sett", "TCP 5555 video"};
  for (int i = 0; i < 5; ++i) {
    checks_[i] = new QCheckBox(captions[i], SCCheckGroup1);
    checks_[i]->setObjectName(QString("Item%1").arg(i));
    // Boxes 0 to 2 fill the first column and boxes 3 and 4 the second, so they read down in bit
    // order.
    grid->addWidget(checks_[i], i % 3, i / 3);  // two columns, in channel order
  }

  auto* SCGroupBox1 = new QWidget(this);
  SCGroupBox1->setObjectName("SCGroupBox1");
  auto* SCButton2 = new QPushButton("OK", SCGroupBox1);
  SCButton2->setObjectName("SCButton2");
  auto* SCButton3 = new QPushButton("Cancel", SCGroupBox1);
  SCButton3->setObjectName("SCButton3");
  auto* bar = new QHBoxLayout(SCGroupBox1);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->addStretch();
  bar->addWidget(SCButton2);
  bar->addWidget(SCButton3);

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(SCFrameEdit1);
  fileRow->addWidget(SCButton1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addLayout(fileRow);
  layout->addWidget(SCCheckGroup1);
  layout->addWidget(SCGroupBox1);

  connect(SCButton1, &QPushButton::clicked, this, &TDebugForm::ChooseFileClick);
  connect(SCButton2, &QPushButton::clicked, this, &TDebugForm::OkClick);
  connect(SCButton3, &QPushButton::clicked, this, &TDebugForm::CancelClick);
}

void TDebugForm::ChooseFileClick() {
  QFileDialog dialog(this, "Debug log file", QString(), "text file (*.log);;all files (*)");
  dialog.setDefaultSuffix("log");
  dialog.setAcceptMode(QFileDialog::AcceptSave);  // asks before an existing file is overwritten
  // The selection is checked for emptiness before first() is called on it.
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    ChooseFile(dialog.selectedFiles().first());
}

void TDebugForm::showEvent(QShowEvent* event) {
  // Reloaded on every show, so a file or mask set while the dialog was hidden, such as one from
  // --log, appears here.
  SCFrameEdit1->setText(QString::fromStdString(log_.LogFileName));
  SCCheckGroup1->setEnabled(!log_.LogFileName.empty());
  // Bit i drives box i: mask 5 (binary 101) checks "joystick" and "UDP 5554 in".
  for (int i = 0; i < 5; ++i) checks_[i]->setChecked((log_.LogMask >> i) & 1u);
  QDialog::showEvent(event);
}

void TDebugForm::ChooseFile(const QString& fileName) {
  log_.LogFileName = fileName.toStdString();
  SCFrameEdit1->setText(fileName);
  SCCheckGroup1->setEnabled(true);
}

void TDebugForm::OkClick() {
  uint8_t mask = 0;
  for (int i = 0; i < 5; ++i)
    if (checks_[i]->isChecked()) mask |= static_cast<uint8_t>(1u << i);
  const std::string fileName = log_.LogFileName;
  // On failure the dialog stays open, so another file can be chosen; the kept name is also used in
  // the error message.
  if (!log_.Confirm(fileName, mask)) {
    QMessageBox::critical(this, "Error",
                          QString("Cannot create file %1").arg(QString::fromStdString(fileName)));
    return;
  }
  close();
}

void TDebugForm::CancelClick() { close(); }

}  // namespace ornix
