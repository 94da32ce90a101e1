#pragma once
// The desktop's screen saver over D-Bus (org.freedesktop.ScreenSaver): held while the pilot
// flies. Calls are asynchronous, so a slow or absent desktop never stalls the window thread;
// without a bus or a service nothing happens at all.

#include <QDBusConnection>
#include <QObject>
#include <optional>

#include "input/keep_awake.h"

namespace ornix {

class DesktopScreenSaver final : public QObject, public ScreenSaverInhibitor {
  Q_OBJECT
 public:
  // The session bus, or the bus at `busAddress` when one is given (tests).
  explicit DesktopScreenSaver(const QString& busAddress = QString(), QObject* parent = nullptr);
  ~DesktopScreenSaver() override;

  void Inhibit() override;
  void UnInhibit() override;
  // An Inhibit call awaits its reply; a later Inhibit waits for it.
  bool CallPending() const { return pending_; }

 private:
  void CookieArrived(uint cookie);

  QDBusConnection bus_;
  bool wanted_ = false;   // the rule asks for the screen to stay awake
  bool pending_ = false;  // an Inhibit call awaits its reply
  std::optional<uint> cookie_;
};

}  // namespace ornix
