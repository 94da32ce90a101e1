// The custom commands window on the offscreen platform: picking and sending lines, the list's
// file, the converter.
#include "config/custom_cmd_form.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <sstream>

#include "base/service_timer.h"
#include "config/command_script.h"
#include "config/custom_commands.h"
#include "support/recording_sender.h"

namespace ornix {
namespace {

using testing::RecordingSender;

class CustomCmdFormTest : public ::testing::Test {
 protected:
  // Builds the form only after a test has prepared the default file, since the list and any error
  // box already appear at construction. The window is shown and exposed so that the rows have
  // rectangles for mouse clicks.
  void Make(const NumberFormat& format = {'.', ':'}) {
    form = std::make_unique<TCustomCMDForm>(format, scripts, defaultFile);
    list = form->findChild<QListWidget*>("LCustomCmd");
    toSend = form->findChild<QLineEdit*>("EToSend");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(toSend, nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Click(const char* button) { form->findChild<QPushButton*>(button)->click(); }
  // The pilot's mouse on a row of the list.
  void ClickRow(int row, bool twice = false) {
    // Clicks at the centre of the row's visual rectangle, as a pilot would; twice adds a
    // double-click after the single click.
    const QPoint centre = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
  }
  bool WaitForSends(size_t count) {
    // Sends go through the script runner on its real-time ServiceTimer, so this polls for up to
    // 2000 ms until there are exactly count sends and the runner is idle.
    return QTest::qWaitFor([&] { return sender.sent.size() == count && !scripts.Busy(); }, 2000);
  }

  QTemporaryDir folder;
  std::string defaultFile = folder.filePath("default_commands.txt").toStdString();
  // Real time is needed because ServiceTimer fires on it. The members are built in the order
  // clock, sender, runner, timer, each using the one before, and form, declared later, is
  // destroyed first.
  SystemClock clock;
  RecordingSender sender{&clock};
  CommandScriptRunner scripts{clock, sender};
  ServiceTimer scriptTimer{scripts};
  std::unique_ptr<TCustomCMDForm> form;
  QListWidget* list = nullptr;
  QLineEdit* toSend = nullptr;
};

TEST_F(CustomCmdFormTest, WithoutADefaultFileTheFourPreparedLinesAreListed) {
  Make();
  EXPECT_EQ(form->Items(), DefaultCustomCommands());
  EXPECT_EQ(form->windowTitle(), "CustomCMDForm");
  ClickRow(0);
  // The first prepared line fills the field exactly as listed.
  EXPECT_EQ(toSend->text(), R"(AT*CONFIG=#,"control:flight_anim","0,2000"')");
}

TEST_F(CustomCmdFormTest, PickingALineAndSendingIt) {
  // Comment and blank lines stay in the list as rows, four in all.
  Write(defaultFile, "AT*FTRIM=#\r\n// only a comment\r\n\r\nAT*LED=#,1 // blink\r\n");
  Make();
  ASSERT_EQ(list->count(), 4);
  ClickRow(0);
  EXPECT_EQ(toSend->text(), "AT*FTRIM=#");
  ClickRow(1);  // a comment leaves the field as it is
  EXPECT_EQ(toSend->text(), "AT*FTRIM=#");
  ClickRow(1, true);  // ... and a double-click sends what the field holds
  ASSERT_TRUE(WaitForSends(1));
  EXPECT_EQ(sender.sent[0], "CONFIG: AT*FTRIM=#");
  // Row 3's trailing comment is not sent.
  ClickRow(3, true);
  ASSERT_TRUE(WaitForSends(2));
  EXPECT_EQ(sender.sent[1], "CONFIG: AT*LED=#,1");

  // "DO it !" sends the field as it stands.
  toSend->setText(" AT*REF=#,290718208 // as typed");
  Click("SCButton5");
  ASSERT_TRUE(WaitForSends(3));
  // Text typed into the field goes out unchanged after the CONFIG: prefix, its leading space and
  // comment included.
  EXPECT_EQ(sender.sent[2], "CONFIG:  AT*REF=#,290718208 // as typed");
}

TEST_F(CustomCmdFormTest, AddSaveAndLoadBringTheLineBack) {
  Make();
  toSend->setText("AT*FTRIM=#");
  // SCButton6 appends the field's line, and SCButton3 writes the list to the default file with
  // each line ended by CR LF; the last 12 bytes are the new line and its CR LF.
  Click("SCButton6");
  Click("SCButton3");
  std::vector<std::string> expected = DefaultCustomCommands();
  expected.push_back("AT*FTRIM=#");
  EXPECT_EQ(Read(defaultFile), FormatCommandList(expected));
  EXPECT_EQ(Read(defaultFile).substr(Read(defaultFile).size() - 12), "AT*FTRIM=#\r\n");

  // With row 0 selected, SCButton7 removes it, leaving four rows; SCButton1 then reloads the saved
  // file and restores all five items.
  list->setCurrentRow(0);
  Click("SCButton7");
  EXPECT_EQ(list->count(), 4);
  Click("SCButton1");
  EXPECT_EQ(form->Items(), expected);
}

TEST_F(CustomCmdFormTest, DelWithNothingSelectedRemovesNothing) {
  Make();
  // With no selection, SCButton7 leaves all four rows in place.
  list->clearSelection();
  Click("SCButton7");
  EXPECT_EQ(list->count(), 4);
}

TEST_F(CustomCmdFormTest, LineFeedOnlyAndCarriageReturnOnlyFilesGiveTheSameItems) {
  // The blank middle line is kept as an item, so each line-end style must give the same three
  // items.
  Write(defaultFile, "AT*FTRIM=#\r\n\r\nAT*LED=#,1\r\n");
  Make();
  const auto crLf = form->Items();
  ASSERT_EQ(crLf.size(), 3u);
  for (const char* bytes : {"AT*FTRIM=#\n\nAT*LED=#,1\n", "AT*FTRIM=#\r\rAT*LED=#,1\r"}) {
    Write(defaultFile, bytes);
    Click("SCButton1");
    EXPECT_EQ(form->Items(), crLf);
  }
}

TEST_F(CustomCmdFormTest, AFileThatCannotBeReadKeepsTheListAndSaysWhy) {
  // A directory at the path makes the read fail. The form keeps the prepared lines and opens a
  // message box named FileError that holds the path and the system's reason.
  std::filesystem::create_directory(defaultFile);  // exists, but is no file
  Make();
  EXPECT_EQ(form->Items(), DefaultCustomCommands());
  auto* report = form->findChild<QMessageBox*>("FileError");
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->text().contains(QString::fromStdString(defaultFile))) << report->text().toStdString();
  EXPECT_TRUE(report->text().contains("Is a directory")) << report->text().toStdString();
}

TEST_F(CustomCmdFormTest, TheConverterRoundTripsAsThePilotTypes) {
  // Under a comma format, the converter must accept a dot or a comma as typed and show a comma on
  // the way back.
  Make({',', ':'});
  auto* single = form->findChild<QLineEdit*>("SFloat");
  auto* integer = form->findChild<QLineEdit*>("SInt");
  ASSERT_NE(single, nullptr);
  ASSERT_NE(integer, nullptr);
  const std::pair<const char*, const char*> typed[] = {
      {"0.5", "1056964608"}, {"0,5", "1056964608"}, {"1", "1065353216"},  {"-0", "-2147483648"},
      {"inf", "2139095040"}, {"-INF", "-8388608"},  {"nan", "2143289344"}};
  // Typing with key clicks drives the same text-change path that the pilot's keys do; the other
  // field is read once the whole text is in.
  for (const auto& [text, bits] : typed) {
    single->clear();
    QTest::keyClicks(single, text);
    EXPECT_EQ(integer->text(), bits) << text;
  }
  // Infinity and NaN come back in upper case, and the smallest value comes back in exponent form
  // with a comma as the decimal mark.
  const std::pair<const char*, const char*> back[] = {{"-1082130432", "-1"}, {"1065353216", "1"},
                                                      {"-2147483648", "-0"}, {"2139095040", "INF"},
                                                      {"2143289344", "NAN"}, {"1", "1,40129846E-45"}};
  for (const auto& [text, shown] : back) {
    integer->clear();
    QTest::keyClicks(integer, text);
    EXPECT_EQ(single->text(), shown) << text;
  }
}

}  // namespace
}  // namespace ornix
