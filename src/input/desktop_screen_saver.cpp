/*
 * Keeps the desktop screen saver off through asynchronous Inhibit and UnInhibit calls. wanted_
 * holds the latest request, pending_ blocks a second Inhibit while one is under way, and cookie_
 * holds the reply needed to release. A cookie that arrives after UnInhibit is released at once,
 * and the destructor releases any cookie still held.
 */
#include "input/desktop_screen_saver.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace ornix {
namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

QDBusConnection Connect(const QString& address) {
  if (address.isEmpty()) return QDBusConnection::sessionBus();
  // The connection is named after the address, so a second object for the same address reuses Qt's
  // existing connection.
  return QDBusConnection::connectToBus(address, "ornix-screen-saver-" + address);
}

}  // namespace

DesktopScreenSaver::DesktopScreenSaver(const QString& busAddress, QObject* parent)
    : QObject(parent), bus_(Connect(busAddress)) {}

DesktopScreenSaver::~DesktopScreenSaver() { UnInhibit(); }

void DesktopScreenSaver::Inhibit() {
  wanted_ = true;
  // At most one cookie is held: while one is held or on its way, a repeated Inhibit only records
  // the request.
  if (cookie_ || pending_ || !bus_.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Inhibit");
  call << QStringLiteral("ornix-flight") << QStringLiteral("Flying the drone");
  pending_ = true;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
    // The watcher is deleted later because it is still emitting this signal. A failed reply leaves
    // no cookie, so a later Inhibit can try again.
    finished->deleteLater();
    pending_ = false;
    const QDBusPendingReply<uint> reply = *finished;
    if (!reply.isError()) CookieArrived(reply.value());
  });
}

void DesktopScreenSaver::CookieArrived(uint cookie) {
  cookie_ = cookie;
  // Released while the call was under way: give the screen saver back at once.
  if (!wanted_) UnInhibit();
}

void DesktopScreenSaver::UnInhibit() {
  wanted_ = false;
  if (!cookie_) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "UnInhibit");
  call << *cookie_;
  // send does not wait for a reply.
  bus_.send(call);
  cookie_.reset();
}

}  // namespace ornix
