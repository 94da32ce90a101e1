#pragma once
// A D-Bus daemon of the test's own: these machines have no system or session bus.

#include <QProcess>
#include <QString>

namespace ornix::testing {

class PrivateBus {
 public:
  PrivateBus() {
    daemon_.start("dbus-daemon", {"--session", "--print-address=1", "--nofork"});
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
