#pragma once
// A D-Bus daemon of the test's own: these machines have no system or session bus.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace ornix::testing {

class PrivateBus {
 public:
  // On an address of the daemon's choosing, or on `listen` (such as "unix:path=/tmp/x").
  explicit PrivateBus(const QString& listen = {}) {
    QStringList arguments = {"--session", "--print-address=1", "--nofork"};
    if (!listen.isEmpty()) arguments << "--address=" + listen;
    daemon_.start("dbus-daemon", arguments);
    if (daemon_.waitForReadyRead(10000)) address = daemon_.readLine().trimmed();
  }
  ~PrivateBus() {
    daemon_.terminate();
    daemon_.waitForFinished(5000);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  QString address;

 private:
  QProcess daemon_;
};

}  // namespace ornix::testing
