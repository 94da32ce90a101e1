/*
 * Drives the debug log window through its widgets. Choosing a file enables the channel boxes, OK
 * restarts the log with the checked channels and hides the window, and Cancel leaves mask and
 * stream as they were. A log that was already running is shown in the window and continued. The
 * fixture builds a DebugLog on a fake clock and the form on top of it, and gives each process its
 * own temporary log file, which is removed after each test.
 */
#include "app/debug_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/debug_log.h"
#include "support/fake_clock.h"

namespace ornix {
namespace {

class DebugFormTest : public ::testing::Test {
 protected:
  void Click(const char* name) {
    auto* widget = form.findChild<QAbstractButton*>(name);
    ASSERT_NE(widget, nullptr) << name;
    QTest::mouseClick(widget, Qt::LeftButton);
  }
  // Closes the next message box that opens and remembers its text.
  void AnswerNextMessageBox() {
    // A zero-delay timer fires once the event loop turns again, which happens inside the modal
    // loop the click starts. So the box is found as the active modal widget and accepted, and the
    // click can return.
    QTimer::singleShot(0, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        messageText = box->text();
        box->accept();
      }
    });
  }
  // Removing a file that was never created only returns false, so tests that make no file still
  // tear down.
  void TearDown() override { std::filesystem::remove(path); }

  testing::FakeClock clock;
  DebugLog log{clock, NumberFormat{}};
  TDebugForm form{log, nullptr};
  QString messageText;
  // The process id in the name keeps test processes running in parallel from sharing one log file.
  std::string path =
      (std::filesystem::temp_directory_path() / ("ornix-debugform-" + std::to_string(::getpid()) + ".log"))
          .string();
};

TEST_F(DebugFormTest, ChannelsAreDisabledUntilAFileIsChosenThenOkStartsTheLog) {
  form.show();
  auto* group = form.findChild<QGroupBox*>("SCCheckGroup1");
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->isEnabled());

  form.ChooseFile(QString::fromStdString(path));
  EXPECT_TRUE(group->isEnabled());
  EXPECT_EQ(form.findChild<QLineEdit*>("SCFrameEdit1")->text().toStdString(), path);
  Click("Item1");  // UDP 5556 out
  Click("Item3");  // TCP 5559 sett
  // SCButton2 acts as OK: it applies the checked mask, creates the file and hides the window.
  Click("SCButton2");

  EXPECT_EQ(log.LogMask, kLogUdp5556Out | kLogTcp5559Settings);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(form.isVisible());
}

TEST_F(DebugFormTest, AFileThatCannotBeCreatedIsReportedAndTurnsLoggingOff) {
  form.show();
  form.ChooseFile("/nonexistent-ornix-dir/debug.log");
  Click("Item0");
  AnswerNextMessageBox();
  Click("SCButton2");
  // When the file cannot be created, the mask drops to 0 and the window stays open so another file
  // can be chosen.
  EXPECT_EQ(messageText, "Cannot create file /nonexistent-ornix-dir/debug.log");
  EXPECT_EQ(log.LogMask, 0);
  EXPECT_TRUE(form.isVisible()) << "the window stays open";
}

TEST_F(DebugFormTest, CancelKeepsMaskFileAndStream) {
  // LogStream is saved here so it can be compared after Cancel, to show the same open stream was
  // kept.
  ASSERT_TRUE(log.Restart(path, kLogUdp5554In));
  const int stream = log.LogStream;
  form.show();
  form.ChooseFile("/tmp/other.log");
  Click("Item4");
  Click("SCButton3");
  EXPECT_EQ(log.LogMask, kLogUdp5554In);
  EXPECT_EQ(log.LogStream, stream);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(DebugFormTest, ALogStartedBeforeTheWindowOpensIsShownAndKeptByOk) {
  ASSERT_TRUE(log.Restart(path, kLogUdp5554In | kLogTcp5555Video));  // as --log starts it
  log(kLogUdp5554In, "before the window");
  form.show();
  EXPECT_EQ(form.findChild<QLineEdit*>("SCFrameEdit1")->text().toStdString(), path);
  EXPECT_TRUE(form.findChild<QGroupBox*>("SCCheckGroup1")->isEnabled());
  // The boxes are ticked from the running mask: Item2 and Item4 for the two channels given to
  // Restart, and Item0 left clear.
  EXPECT_TRUE(form.findChild<QCheckBox*>("Item2")->isChecked());
  EXPECT_TRUE(form.findChild<QCheckBox*>("Item4")->isChecked());
  EXPECT_FALSE(form.findChild<QCheckBox*>("Item0")->isChecked());

  Click("Item4");  // video off
  Click("SCButton2");
  EXPECT_EQ(log.LogMask, kLogUdp5554In);
  log(kLogUdp5554In, "after OK");
  // Reading the whole file back shows that OK kept writing to the running log instead of starting
  // it anew.
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("before the window"), std::string::npos) << "the running log is not truncated";
  EXPECT_NE(text.find("after OK"), std::string::npos);
}

}  // namespace
}  // namespace ornix
