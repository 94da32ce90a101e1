// The video commands' keys and buttons: chosen in the Video Keys window, saved beside the joystick
// file, taken by the next start; a bound key and a bound joystick button act as the menu item.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <iterator>

#include "app/main_form.h"
#include "app/media_controls.h"
#include "app/program_flight_status.h"
#include "app/qt_window_dispatcher.h"
#include "app/types_and_vars.h"
#include "input/joy_form.h"
#include "input/joystick_file.h"
#include "link/posix_link_sockets.h"
#include "support/fake_clock.h"
#include "support/main_window.h"
#include "support/scripted_joystick.h"

namespace ornix {
namespace {

DroneEndpoints Loopback() {
  DroneEndpoints endpoints;
  endpoints.host = "127.0.6.11";
  return endpoints;
}

TEST(VideoKeys, TheWindowBindsAKeyAndAButtonSavesThemAndTheNextStartTakesThem) {
  QTemporaryDir settings;
  testing::FakeClock clock{5000};
  // Settings live in a fresh temporary folder, so no mediakeys.ini exists yet and the first window
  // starts from the defaults.
  TypesAndVars vars{clock, NumberFormat{}, Loopback(), settings.path().toStdString()};
  PosixLinkSockets sockets{vars.endpoints, WindowThreadDispatcher()};
  auto mainWindow = std::make_unique<testing::MainWindow>(vars, sockets);
  TMainForm* form = &mainWindow->form;
  auto* record = form->findChild<QAction*>("Record1");
  auto* snapshot = form->findChild<QAction*>("Snapshot1");
  auto* fullScreen = form->findChild<QAction*>("FullScreen1");
  EXPECT_EQ(record->shortcut(), QKeySequence(Qt::Key_F9)) << "no file yet: the defaults";

  form->findChild<QAction*>("VideoKeys1")->trigger();
  auto* window = form->findChild<QDialog*>("MediaKeysForm");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  const auto list = [&](const char* name) { return window->findChild<QComboBox*>(name); };
  EXPECT_EQ(list("CmbRecord")->currentText(), "F9");
  EXPECT_EQ(list("CmbSnapshot")->currentText(), "F8");
  EXPECT_EQ(list("CmbFullScreen")->currentText(), "F11");
  // A joystick button or NONE leaves its menu item without a keyboard shortcut, as the checks
  // after OK show.
  list("CmbRecord")->setCurrentText("F5");
  list("CmbSnapshot")->setCurrentText("Joystick BTN3");
  list("CmbFullScreen")->setCurrentText("NONE");
  window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  EXPECT_FALSE(window->isVisible());

  EXPECT_EQ(record->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_TRUE(snapshot->shortcut().isEmpty());
  EXPECT_TRUE(fullScreen->shortcut().isEmpty());
  std::ifstream saved(settings.filePath("mediakeys.ini").toStdString());
  // Keys are stored as numbers: F5 as 116 here, and F8 as 119, F9 as 120 and F11 as 122 elsewhere.
  // A joystick button is stored as its negated number, so BTN3 is -3, and NONE is 0.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}),
            "Record=116\nSnapshot=-3\nFullScreen=0\n");

  // Joystick button 3 takes a snapshot when it goes down, once however long it is held.
  QSignalSpy snapshots(snapshot, &QAction::triggered);
  // Index 2 is joystick button 3. The same pressed state is shown twice, and only the change to
  // pressed triggers, so the count stays at 1.
  ButtonStates buttons{};
  buttons[2] = 1;
  form->Media()->ShowButtons(buttons);
  form->Media()->ShowButtons(buttons);
  EXPECT_EQ(snapshots.count(), 1);

  // The key works as the menu item's shortcut.
  QSignalSpy recordings(record, &QAction::triggered);
  // The shortcut reaches the action only once the form is the active window.
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  QTest::keyClick(form, Qt::Key_F5);
  EXPECT_EQ(recordings.count(), 1);

  // The first window is destroyed before the second is built on the same vars and folder, so the
  // second reads only what the first saved.
  mainWindow.reset();
  testing::MainWindow next(vars, sockets);
  EXPECT_EQ(next.form.findChild<QAction*>("Record1")->shortcut(), QKeySequence(Qt::Key_F5));
}

// A flight binding always flies: the Video Keys window refuses its key, and the Joystick window
// takes a key it binds from the video command that had it, and says so.
TEST(VideoKeys, FlightKeysAreRefusedToTheVideoCommandsAndTakenFromThem) {
  QTemporaryDir settings;
  testing::FakeClock clock{5000};
  TypesAndVars vars{clock, NumberFormat{}, Loopback(), settings.path().toStdString()};
  PosixLinkSockets sockets{vars.endpoints, WindowThreadDispatcher()};
  testing::ScriptedJoystick joystick;
  testing::CountingScreenSaver screenSaver;
  ProgramFlightStatus status{vars};
  PilotInput input{clock, joystick, vars.link.channel, vars.log, vars.format, status, screenSaver};
  const std::string joystickFile = settings.filePath("joydefault.par").toStdString();
  ASSERT_FALSE(InstallDefaultJoystickFile(joystickFile));  // a new pilot's keyboard bindings
  testing::MainWindow mainWindow{vars, sockets};
  TMainForm& form = mainWindow.form;
  // Attaching the Joystick window lets its bindings be checked against the video keys, in both
  // directions.
  TJoyForm joyForm{input, joystickFile, vars.format, &form};
  form.AttachPilotInput(input, &joyForm);

  form.findChild<QAction*>("VideoKeys1")->trigger();
  auto* window = form.findChild<QDialog*>("MediaKeysForm");
  window->findChild<QComboBox*>("CmbRecord")->setCurrentText("SPACE");
  window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  // A refused key leaves the window open with its reason in LRefused.
  EXPECT_TRUE(window->isVisible()) << "SPACE is the emergency key";
  EXPECT_EQ(window->findChild<QLabel*>("LRefused")->text().left(20), "SPACE flies emergenc");
  EXPECT_EQ(form.Media()->Bindings(), MediaBindings{}) << "nothing changed";
  // Rejecting closes the window and applies nothing.
  window->reject();

  // ComboBtn8 is flip forward, as the check of BtnKeys below shows. Choosing F8 there takes effect
  // at once, with no OK.
  auto* flip = joyForm.findChild<QComboBox*>("ComboBtn8");
  ASSERT_NE(flip, nullptr);
  flip->setCurrentText("F8");
  EXPECT_EQ(input.device.settings.BtnKeys[kFlipForward], 119);
  // The video command that held F8 loses it: Snapshot becomes 0, and its menu item loses its
  // shortcut.
  EXPECT_EQ(form.Media()->Bindings()[MediaCommand::Snapshot], 0);
  EXPECT_TRUE(form.findChild<QAction*>("Snapshot1")->shortcut().isEmpty());
  EXPECT_EQ(joyForm.findChild<QLabel*>("LVideoKeys")->text(),
            "F8 is no longer Snapshot: it flies flip forward. Choose another key in \"Video Keys\".");
  // The file is rewritten at once. Record and FullScreen keep their defaults, F9 and F11, and only
  // Snapshot drops to 0.
  std::ifstream saved(settings.filePath("mediakeys.ini").toStdString());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}),
            "Record=120\nSnapshot=0\nFullScreen=122\n");
}

}  // namespace
}  // namespace ornix
