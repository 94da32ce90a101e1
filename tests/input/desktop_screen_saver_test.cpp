// Keeping the screen awake against a fake desktop screen saver on a private bus.
#include "input/desktop_screen_saver.h"

#include <gtest/gtest.h>

#include <QDBusConnection>

#include "support/private_bus.h"
#include "support/wait_until.h"

namespace ornix {
namespace {

class FakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
 public:
  QStringList applications;
  QList<uint> released;
 public slots:
  uint Inhibit(const QString& application, const QString&) {
    applications << application;
    return 40 + applications.size();
  }
  void UnInhibit(uint cookie) { released << cookie; }
};

// The service on a connection of its own, on the test's thread: the test pumps events while it
// waits, and the program's calls, being asynchronous, let it answer.
class FakeDesktop {
 public:
  explicit FakeDesktop(const QString& address)
      : bus_(QDBusConnection::connectToBus(address, "fake-desktop")) {
    registered =
        bus_.registerObject("/org/freedesktop/ScreenSaver", &service, QDBusConnection::ExportAllSlots) &&
        bus_.registerService("org.freedesktop.ScreenSaver");
  }
  ~FakeDesktop() { QDBusConnection::disconnectFromBus("fake-desktop"); }

  FakeScreenSaver service;
  bool registered = false;

 private:
  QDBusConnection bus_;
};

using testing::WaitUntil;

TEST(DesktopScreenSaver, InhibitsOnceAndReleasesWithItsCookie) {
  testing::PrivateBus bus;
  ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
  FakeDesktop desktop(bus.address);
  ASSERT_TRUE(desktop.registered);
  DesktopScreenSaver screenSaver(bus.address);
  screenSaver.Inhibit();
  screenSaver.Inhibit();
  ASSERT_TRUE(WaitUntil([&] { return !desktop.service.applications.isEmpty(); }));
  screenSaver.UnInhibit();
  ASSERT_TRUE(WaitUntil([&] { return !desktop.service.released.isEmpty(); }));
  EXPECT_EQ(desktop.service.released, QList<uint>{41});
  // The release follows the first call's reply on the same connection: a second call would be here.
  EXPECT_EQ(desktop.service.applications, QStringList{"ornix-flight"});
}

TEST(DesktopScreenSaver, ReleasedBeforeTheReplyIsReleasedWhenTheCookieComes) {
  testing::PrivateBus bus;
  FakeDesktop desktop(bus.address);
  DesktopScreenSaver screenSaver(bus.address);
  screenSaver.Inhibit();
  screenSaver.UnInhibit();
  EXPECT_TRUE(WaitUntil([&] { return desktop.service.released == QList<uint>{41}; }));
}

TEST(DesktopScreenSaver, AFailedCallLeavesNothingPendingSoALaterDesktopIsUsed) {
  DesktopScreenSaver noBus("unix:path=/nonexistent/ornix-test-bus");
  noBus.Inhibit();  // no bus: returns at once
  noBus.UnInhibit();

  testing::PrivateBus bus;
  DesktopScreenSaver screenSaver(bus.address);
  screenSaver.Inhibit();  // no service yet: the call fails
  ASSERT_TRUE(WaitUntil([&] { return !screenSaver.CallPending(); }));
  FakeDesktop desktop(bus.address);
  screenSaver.UnInhibit();
  screenSaver.Inhibit();
  EXPECT_TRUE(WaitUntil([&] { return desktop.service.applications.size() == 1; }));
  EXPECT_TRUE(desktop.service.released.isEmpty());
}

}  // namespace
}  // namespace ornix

#include "desktop_screen_saver_test.moc"
