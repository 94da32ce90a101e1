// Entry point of the window test programs: a QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <cstdlib>

#include "support/wait_until.h"

// GLib keeps one allocation for the life of the process; it is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libglib-2.0.so\n"; }

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // A test thread that waits keeps its event loop running; other threads leave it alone.
  ornix::testing::SetWaitPump([&app] {
    if (QThread::currentThread() != app.thread()) return;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  return RUN_ALL_TESTS();
}
