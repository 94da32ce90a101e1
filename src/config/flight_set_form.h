#pragma once
// The flight settings window: the drone's flight limits on four trackbars, outdoor flight and
// flight without the shell, the raw configuration dump, OK to send them.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "base/number_format.h"
#include "config/config_table.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace ornix {

class CommandScriptRunner;

class TFlightSetForm : public QWidget {
  Q_OBJECT
 public:
  // `requestConfigDump` asks the drone for its whole configuration again.
  TFlightSetForm(ConfigTable& table, const NumberFormat& format, CommandScriptRunner& scripts,
                 std::function<void()> requestConfigDump, QWidget* parent = nullptr);

  // The load step: the dump's lines into Memo1; then the trackbars and the check boxes from the
  // table (a trackbar that moves runs its change rule, a check box only takes its state).
  void ShowDumpLines(const std::vector<std::string>& lines);
  void ShowFlightSettings();

  // `maximum`, `minimum` and `position` in the shown unit.
  void SetTrackbarRange(const QString& name, float maximum, float minimum, float position);
  void SetCheckBox(const QString& name, bool checked);

  // Handlers, named after their controls.
  void TIaltitude_maxChange(QSlider* trackbar);
  void CoutdoorClick();
  void Cflight_without_shellClick();
  void BShowAllClick();
  void OkClick();
  void CancelClick();
  // Clears the dump shown and asks the drone for its whole configuration again (after OK, and
  // after the video settings window's OK).
  void Reread();

 private:
  void FormCreate();
  void SetFlightTrackbars();

  ConfigTable& table_;
  const NumberFormat format_;
  CommandScriptRunner& scripts_;
  std::function<void()> requestConfigDump_;

  QWidget* Panel1;
  QCheckBox* Coutdoor;
  QCheckBox* Cflight_without_shell;
  QPushButton* SCButton1;
  QPushButton* SCButton2;
  QPushButton* BShowAll;
  QPlainTextEdit* Memo1;
};

}  // namespace ornix
