#pragma once
// The custom commands window: any AT command typed or picked from a list of prepared lines, sent
// as it stands; the list saved to and loaded from text files; a float <-> integer converter.

#include <QWidget>
#include <string>
#include <vector>

#include "base/number_format.h"

class QFileDialog;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ornix {

class CommandScriptRunner;

class TCustomCMDForm : public QWidget {
  Q_OBJECT
 public:
  // `defaultFile` is the list loaded at creation and by "load"; commands go out through `scripts`,
  // after any settings sequence that is running.
  TCustomCMDForm(const NumberFormat& format, CommandScriptRunner& scripts, std::string defaultFile,
                 QWidget* parent = nullptr);

  std::vector<std::string> Items() const;

  // Handlers, named after their controls.
  void LCustomCmdClick();
  void LCustomCmdDblClick();
  void LoadDefaultClick();
  void LoadFileClick();
  void SaveDefaultClick();
  void SaveFileClick();
  void SendClick();
  void AddClick();
  void DeleteClick();
  void SFloatKeyUp();
  void SIntKeyUp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void LoadList(const std::string& path);
  void SaveList(const std::string& path);
  void ShowItems(const std::vector<std::string>& items);
  void ReportFileError(const std::string& message);

  const NumberFormat format_;
  CommandScriptRunner& scripts_;
  const std::string defaultFile_;

  QListWidget* LCustomCmd;
  QLineEdit* EToSend;
  QPushButton* SCButton1;
  QPushButton* SCButton2;
  QPushButton* SCButton3;
  QPushButton* SCButton4;
  QPushButton* SCButton5;
  QPushButton* SCButton6;
  QPushButton* SCButton7;
  QLineEdit* SFloat;
  QLineEdit* SInt;
  QFileDialog* OpenDialog1;
};

}  // namespace ornix
