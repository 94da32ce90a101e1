/*
 * Builds the custom commands window in code and wires each control to a handler: a list of
 * prepared lines, a command field with send, add and delete buttons, file buttons and a
 * float/integer converter. Picking a line copies its command into the field; sending wraps the
 * field's text as a one-command script for the shared CommandScriptRunner. List files are read and
 * written through the custom_commands functions, with items converted between QString and the
 * local 8-bit code page. The two converter fields update each other on every key release through
 * an event filter.
 */
#include "config/custom_cmd_form.h"

#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "base/error_box.h"
#include "config/command_script.h"
#include "config/custom_commands.h"
#include "config/settings_window.h"

namespace ornix {
namespace {

// The list's files are plain 8-bit text in the system's code page.
QString FromLocal(const std::string& text) {
  // The size is passed explicitly, so the conversion does not stop at an embedded NUL.
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}
std::string ToLocal(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace

// The constructor ends with FormCreate, so the default list, and then the default file when it
// exists, are in place before the window is first shown.
TCustomCMDForm::TCustomCMDForm(const NumberFormat& format, CommandScriptRunner& scripts,
                               std::string defaultFile, QWidget* parent)
    : QWidget(parent, Qt::Window), format_(format), scripts_(scripts), defaultFile_(std::move(defaultFile)) {
  setObjectName("CustomCMDForm");
  setWindowTitle("CustomCMDForm");
  auto* column = new QVBoxLayout(this);

  LCustomCmd = new QListWidget(this);
  LCustomCmd->setObjectName("LCustomCmd");
  column->addWidget(LCustomCmd, 1);

  auto* sendRow = new QHBoxLayout;
  EToSend = new QLineEdit(this);
  EToSend->setObjectName("EToSend");
  SCButton5 = NamedControl<QPushButton>("SCButton5", "DO it !", this);
  SCButton6 = NamedControl<QPushButton>("SCButton6", "Add", this);
  SCButton7 = NamedControl<QPushButton>("SCButton7", "Del", this);
  sendRow->addWidget(EToSend, 1);
  for (QPushButton* button : {SCButton5, SCButton6, SCButton7}) sendRow->addWidget(button);
  column->addLayout(sendRow);

  auto* fileRow = new QHBoxLayout;
  SCButton1 = NamedControl<QPushButton>("SCButton1", "load", this);
  SCButton2 = NamedControl<QPushButton>("SCButton2", "...", this);
  SCButton3 = NamedControl<QPushButton>("SCButton3", "save", this);
  SCButton4 = NamedControl<QPushButton>("SCButton4", "...", this);
  for (QPushButton* chooser : {SCButton2, SCButton4}) chooser->setFixedWidth(32);
  for (QPushButton* button : {SCButton1, SCButton2, SCButton3, SCButton4}) fileRow->addWidget(button);
  fileRow->addStretch();
  column->addLayout(fileRow);

  auto* converter = new QGridLayout;
  converter->addWidget(new QLabel("(convert single <-> integer, needed for some cmds)", this), 0, 0, 1, 3);
  SFloat = new QLineEdit(this);
  SFloat->setObjectName("SFloat");
  SFloat->setToolTip("converts FLOAT value to INTEGER value required by AT commands");
  SInt = new QLineEdit(this);
  SInt->setObjectName("SInt");
  converter->addWidget(new QLabel("single", this), 1, 0);
  converter->addWidget(new QLabel("integer", this), 1, 2);
  converter->addWidget(SFloat, 2, 0);
  converter->addWidget(new QLabel("<---->", this), 2, 1);
  converter->addWidget(SInt, 2, 2);
  column->addLayout(converter);

  // One dialog serves both opening and saving; LoadFileClick and SaveFileClick set its file and
  // accept modes before each use.
  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setObjectName("OpenDialog1");
  resize(540, 360);  // the prepared lines with their comments

  connect(LCustomCmd, &QListWidget::itemClicked, this, &TCustomCMDForm::LCustomCmdClick);
  connect(LCustomCmd, &QListWidget::itemDoubleClicked, this, &TCustomCMDForm::LCustomCmdDblClick);
  connect(SCButton1, &QPushButton::clicked, this, &TCustomCMDForm::LoadDefaultClick);
  connect(SCButton2, &QPushButton::clicked, this, &TCustomCMDForm::LoadFileClick);
  connect(SCButton3, &QPushButton::clicked, this, &TCustomCMDForm::SaveDefaultClick);
  connect(SCButton4, &QPushButton::clicked, this, &TCustomCMDForm::SaveFileClick);
  connect(SCButton5, &QPushButton::clicked, this, &TCustomCMDForm::SendClick);
  connect(SCButton6, &QPushButton::clicked, this, &TCustomCMDForm::AddClick);
  connect(SCButton7, &QPushButton::clicked, this, &TCustomCMDForm::DeleteClick);
  // QLineEdit has no key-up signal, so the window filters both fields' events and converts on each
  // key release (see eventFilter).
  SFloat->installEventFilter(this);
  SInt->installEventFilter(this);
  FormCreate();
}

void TCustomCMDForm::FormCreate() {
  // The built-in lines are shown first so the list has content when the default file is missing or
  // fails to read, since LoadList leaves the list untouched on error.
  ShowItems(DefaultCustomCommands());
  LoadDefaultClick();
}

// The rows' text back in the local code page, in row order; this is what the save buttons write.
std::vector<std::string> TCustomCMDForm::Items() const {
  std::vector<std::string> items;
  for (int i = 0; i < LCustomCmd->count(); ++i) items.push_back(ToLocal(LCustomCmd->item(i)->text()));
  return items;
}

// Replaces every row; items keep their order and any duplicates.
void TCustomCMDForm::ShowItems(const std::vector<std::string>& items) {
  LCustomCmd->clear();
  for (const std::string& item : items) LCustomCmd->addItem(FromLocal(item));
}

void TCustomCMDForm::LCustomCmdClick() {
  const QListWidgetItem* selected = LCustomCmd->currentItem();
  // A current item can remain after its selection is cleared, so both are checked. A line without
  // a command (see PickCommand) leaves the field's text as it was.
  if (!selected || !selected->isSelected()) return;
  if (const auto command = PickCommand(ToLocal(selected->text()))) EToSend->setText(FromLocal(*command));
}

// Fills the field from the clicked line, then sends whatever the field holds, which is the earlier
// text when the line had no command.
void TCustomCMDForm::LCustomCmdDblClick() {
  LCustomCmdClick();
  SendClick();
}

// The field's text goes out with no check here, even when empty, as a script of one command.
void TCustomCMDForm::SendClick() {
  CommandScript script;
  script.AddCommand(ToLocal(EToSend->text()));
  scripts_.Run(std::move(script));
}

// Appends the field's text as a new last row as it stands: no command is picked out of it and
// duplicates are allowed.
void TCustomCMDForm::AddClick() { LCustomCmd->addItem(EToSend->text()); }

void TCustomCMDForm::DeleteClick() {
  QListWidgetItem* selected = LCustomCmd->currentItem();
  // takeItem removes the row and hands over ownership of the item, so it is deleted here.
  if (selected && selected->isSelected()) delete LCustomCmd->takeItem(LCustomCmd->row(selected));
}

// The file is tested first so a missing default file is silently skipped; the error_code overload
// keeps exists from throwing. Any other read failure is reported by LoadList.
void TCustomCMDForm::LoadDefaultClick() {
  std::error_code ignored;
  if (std::filesystem::exists(defaultFile_, ignored)) LoadList(defaultFile_);
}

void TCustomCMDForm::LoadFileClick() {
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  // The chosen path is converted with toStdString (UTF-8), unlike the list items, which use the
  // local code page.
  if (OpenDialog1->exec() == QDialog::Accepted && !OpenDialog1->selectedFiles().isEmpty())
    LoadList(OpenDialog1->selectedFiles().first().toStdString());
}

// Overwrites the default file with the current rows, without asking.
void TCustomCMDForm::SaveDefaultClick() { SaveList(defaultFile_); }

void TCustomCMDForm::SaveFileClick() {
  OpenDialog1->setFileMode(QFileDialog::AnyFile);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptSave);
  if (OpenDialog1->exec() == QDialog::Accepted && !OpenDialog1->selectedFiles().isEmpty())
    SaveList(OpenDialog1->selectedFiles().first().toStdString());
}

void TCustomCMDForm::LoadList(const std::string& path) {
  // Read first: a file that cannot be read leaves the pilot's list as it was.
  const CommandListFile file = ReadCommandListFile(path);
  if (!file.error.empty()) return ReportFileError(file.error);
  ShowItems(file.items);
}

void TCustomCMDForm::SaveList(const std::string& path) {
  std::string error;
  if (!SaveCommandListFile(path, Items(), error)) ReportFileError(error);
}

// The message is decoded from the local code page and shown with this window as the box's parent.
void TCustomCMDForm::ReportFileError(const std::string& message) {
  ShowErrorBox(this, "Custom commands", FromLocal(message))->setObjectName("FileError");
}

// Text that does not parse leaves the integer field as it was, so a half-typed "-" does not clear
// it. Example: "1" shows 1065353216, the bits of 1.0f.
void TCustomCMDForm::SFloatKeyUp() {
  if (const auto value = ParseConverterFloat(SFloat->text().toStdString(), format_))
    SInt->setText(QString::number(SingleAsInteger(*value)));
}

// An unparsable text, such as one beyond 32 bits, leaves the float field unchanged.
void TCustomCMDForm::SIntKeyUp() {
  if (const auto bits = ParseConverterInteger(SInt->text().toStdString()))
    SFloat->setText(QString::fromStdString(FormatConverterFloat(IntegerAsSingle(*bits), format_)));
}

// One filter serves both fields; the event is always passed on to QWidget, so typing itself is
// unaffected.
bool TCustomCMDForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) {
    if (watched == SFloat) SFloatKeyUp();
    if (watched == SInt) SIntKeyUp();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace ornix
