#include "link/network_manager_quality.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <algorithm>
#include <atomic>
#include <optional>

namespace ornix {
namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kManagerInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.NetworkManager.device");
const QString kWirelessInterface = QStringLiteral("org.freedesktop.NetworkManager.device.Wireless");
const QString kAccessPointInterface = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
constexpr uint kDeviceTypeWifi = 2;
// Short, so that a hung service cannot hold up the monitor's stop for long.
constexpr int kCallTimeoutMs = 300;
// 5 s at the monitor's pace of a reading every 500 ms.
constexpr int kReadsBetweenAttempts = 10;

class NetworkManagerReader final : public SignalQualityReader {
 public:
  explicit NetworkManagerReader(std::string busAddress)
      : busAddress_(QString::fromStdString(busAddress)), name_(UniqueConnectionName()) {}
  ~NetworkManagerReader() override {
    if (bus_) QDBusConnection::disconnectFromBus(name_);
  }

  std::optional<uint32_t> Read() override {
    if (!Connected()) return std::nullopt;
    const QDBusReply<QList<QDBusObjectPath>> devices =
        bus_->call(QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface,
                                                  QStringLiteral("GetDevices")),
                   QDBus::Block, kCallTimeoutMs);
    if (!devices.isValid()) return std::nullopt;
    for (const QDBusObjectPath& device : devices.value()) {
      const std::optional<QVariant> type =
          Property(device.path(), kDeviceInterface, QStringLiteral("DeviceType"));
      if (type && type->toUInt() == kDeviceTypeWifi) return StrengthOf(device.path());
    }
    return std::nullopt;
  }

 private:
  // One connection per reader: a connection name is process-wide, and this one belongs to the
  // polling thread that made it.
  static QString UniqueConnectionName() {
    static std::atomic<int> next{0};
    return QStringLiteral("ornix-wifi-%1").arg(next++);
  }

  // A bus that is not there (a machine without one, a minimal session) is looked for again every
  // kReadsBetweenAttempts-th reading rather than at each: every attempt is a new socket.
  bool Connected() {
    if (bus_ && bus_->isConnected()) return true;
    if (readsUntilAttempt_ > 0) {
      --readsUntilAttempt_;
      return false;
    }
    if (bus_) QDBusConnection::disconnectFromBus(name_);
    bus_ = busAddress_.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, name_)
                                 : QDBusConnection::connectToBus(busAddress_, name_);
    if (bus_->isConnected()) return true;
    readsUntilAttempt_ = kReadsBetweenAttempts - 1;
    return false;
  }

  // The strength of the access point the Wi-Fi device is associated with.
  std::optional<uint32_t> StrengthOf(const QString& device) {
    const std::optional<QVariant> accessPoint =
        Property(device, kWirelessInterface, QStringLiteral("ActiveAccessPoint"));
    if (!accessPoint) return std::nullopt;
    const QString path = accessPoint->value<QDBusObjectPath>().path();
    if (path.isEmpty() || path == QStringLiteral("/")) return std::nullopt;  // not associated
    const std::optional<QVariant> strength =
        Property(path, kAccessPointInterface, QStringLiteral("Strength"));
    if (!strength) return std::nullopt;
    return std::min<uint32_t>(strength->toUInt(), 100);
  }

  std::optional<QVariant> Property(const QString& path, const QString& interface, const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << name;
    const QDBusReply<QDBusVariant> reply = bus_->call(get, QDBus::Block, kCallTimeoutMs);
    if (!reply.isValid()) return std::nullopt;
    return reply.value().variant();
  }

  const QString busAddress_;
  const QString name_;
  std::optional<QDBusConnection> bus_;
  int readsUntilAttempt_ = 0;
};

}  // namespace

std::unique_ptr<SignalQualityReader> MakeNetworkManagerReader(std::string busAddress) {
  return std::make_unique<NetworkManagerReader>(std::move(busAddress));
}

std::unique_ptr<SignalQualityReader> MakeWifiReader(const WifiSources& sources) {
  std::vector<std::unique_ptr<SignalQualityReader>> readers;
  readers.push_back(MakeNetworkManagerReader(sources.busAddress));
  readers.push_back(std::make_unique<ProcWirelessReader>(sources.procWirelessPath));
  return std::make_unique<FirstReading>(std::move(readers));
}

}  // namespace ornix
