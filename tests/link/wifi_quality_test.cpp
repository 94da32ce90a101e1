// The Wi-Fi monitor against a fake NetworkManager on a private bus, and against a fixture of the
// kernel's wireless statistics.
#include "link/wifi_quality.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>

#include "link/network_manager_quality.h"
#include "support/private_bus.h"
#include "support/wait_until.h"

namespace ornix {
namespace {

using namespace std::chrono_literals;

// Nothing listens at this socket path and no file exists at the statistics path, so each source
// the monitor tries fails.
constexpr const char* kNoBus = "unix:path=/nonexistent/ornix-test-bus";
constexpr const char* kNoStatistics = "/nonexistent/ornix-test-wireless";

// Exported with ExportAllSlots, so GetDevices answers on the bus with the device paths in the
// order AddDevice appended them.
class Manager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
 public:
  QList<QDBusObjectPath> devices;
 public slots:
  QList<QDBusObjectPath> GetDevices() { return devices; }
};

// Gives a device object the device interface with one read-only DeviceType; the fake uses 1 for
// the wired device and 2 for both Wi-Fi devices.
class DeviceAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.device")
  Q_PROPERTY(uint DeviceType READ DeviceType)
 public:
  DeviceAdaptor(QObject* device, uint type) : QDBusAbstractAdaptor(device), type_(type) {}
  uint DeviceType() const { return type_; }

 private:
  uint type_;
};

// Gives a Wi-Fi device its ActiveAccessPoint, the object path that leads to an access point's
// Strength.
class WirelessAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.device.Wireless")
  Q_PROPERTY(QDBusObjectPath ActiveAccessPoint READ ActiveAccessPoint)
 public:
  WirelessAdaptor(QObject* device, QString accessPoint) : QDBusAbstractAdaptor(device), ap_(accessPoint) {}
  QDBusObjectPath ActiveAccessPoint() const { return ap_; }

 private:
  QDBusObjectPath ap_;
};

// Exposes Strength as a uchar, the value SignalQuality reports in the bus tests: 70, 40 and 55.
class AccessPointAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.AccessPoint")
  Q_PROPERTY(uchar Strength READ Strength)
 public:
  AccessPointAdaptor(QObject* accessPoint, uchar strength)
      : QDBusAbstractAdaptor(accessPoint), strength_(strength) {}
  uchar Strength() const { return strength_; }

 private:
  uchar strength_;
};

// NetworkManager as far as the monitor sees it: a wired device, then the Wi-Fi device associated
// with an access point of `strength`, then a second Wi-Fi device that must not be the one read.
// Its objects live on the test's thread, so the test pumps events while it waits.
class FakeNetworkManager {
 public:
  // Connects under a fresh connection name and adds the three devices before publishing anything.
  // registered is true only if both the manager object and the service name were taken, and the
  // name is tried only after the object succeeds.
  FakeNetworkManager(const QString& address, uchar strength)
      : bus_(QDBusConnection::connectToBus(address, Name())), name_(bus_.name()) {
    AddDevice("/org/freedesktop/NetworkManager/Devices/1", 1, {}, 0);
    AddDevice("/org/freedesktop/NetworkManager/Devices/2", 2, "/org/freedesktop/NetworkManager/AccessPoint/7",
              strength);
    AddDevice("/org/freedesktop/NetworkManager/Devices/3", 2, "/org/freedesktop/NetworkManager/AccessPoint/8",
              20);
    registered =
        bus_.registerObject("/org/freedesktop/NetworkManager", &manager_, QDBusConnection::ExportAllSlots) &&
        bus_.registerService("org.freedesktop.NetworkManager");
  }
  // Dropping the connection releases the service name, which is how the first test makes the
  // service vanish from the bus.
  ~FakeNetworkManager() { QDBusConnection::disconnectFromBus(name_); }

  bool registered = false;

 private:
  // A counter gives each fake its own connection name, so a second fake never reuses the first
  // one's named connection.
  static QString Name() {
    static int next = 0;
    return QStringLiteral("fake-network-manager-%1").arg(next++);
  }
  // Each device gets the device interface, and only one with an access point also gets the
  // wireless interface and a separate access-point object. objects_ owns both QObjects, and their
  // adaptors, as Qt children, are deleted with them.
  void AddDevice(const QString& path, uint type, const QString& accessPoint, uchar strength) {
    QObject* device = objects_.emplace_back(std::make_unique<QObject>()).get();
    new DeviceAdaptor(device, type);
    bus_.registerObject(path, device);
    manager_.devices.append(QDBusObjectPath(path));
    if (accessPoint.isEmpty()) return;
    new WirelessAdaptor(device, accessPoint);
    QObject* ap = objects_.emplace_back(std::make_unique<QObject>()).get();
    new AccessPointAdaptor(ap, strength);
    bus_.registerObject(accessPoint, ap);
  }

  // Declared before name_ because name_ is read from it in the initialiser list, and members are
  // initialised in declaration order.
  QDBusConnection bus_;
  QString name_;
  Manager manager_;
  std::vector<std::unique_ptr<QObject>> objects_;
};

// Counts the monitor's measurements, so a test knows that some were made.
class CountingReader final : public SignalQualityReader {
 public:
  CountingReader(std::unique_ptr<SignalQualityReader> inner, std::atomic<int>& reads)
      : inner_(std::move(inner)), reads_(reads) {}
  // Counts only after the inner read returns, so a count of n means n reads have finished,
  // whatever they found.
  std::optional<uint32_t> Read() override {
    std::optional<uint32_t> value = inner_->Read();
    ++reads_;
    return value;
  }

 private:
  std::unique_ptr<SignalQualityReader> inner_;
  std::atomic<int>& reads_;
};

// The monitor owns the whole reader chain: MakeWifiReader gets the bus address and the statistics
// path, and CountingReader wraps the result.
std::unique_ptr<TMyWIFICheck> CountedMonitor(const QString& busAddress, const std::string& procPath,
                                             std::atomic<int>& reads) {
  return std::make_unique<TMyWIFICheck>(
      std::make_unique<CountingReader>(MakeWifiReader({busAddress.toStdString(), procPath}), reads));
}

using testing::WaitUntil;

TEST(WifiQuality, FollowsTheActiveAccessPointOfTheFirstWifiDeviceAndKeepsItWhileTheServiceIsGone) {
  testing::PrivateBus bus;
  ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
  auto service = std::make_unique<FakeNetworkManager>(bus.address, 70);
  ASSERT_TRUE(service->registered);
  std::atomic<int> reads{0};
  auto monitor = CountedMonitor(bus.address, kNoStatistics, reads);
  // 70 comes from the second device's access point; the third device's 20 must never be the value
  // seen.
  ASSERT_TRUE(WaitUntil([&] { return monitor->SignalQuality() == 70; })) << monitor->SignalQuality();

  service.reset();
  const int readsBefore = reads;
  // Two more reads ensure that at least one started after the service left; the quality then stays
  // at the last value read instead of dropping.
  ASSERT_TRUE(WaitUntil([&] { return reads >= readsBefore + 2; }));
  EXPECT_EQ(monitor->SignalQuality(), 70u);

  service = std::make_unique<FakeNetworkManager>(bus.address, 40);
  ASSERT_TRUE(service->registered);
  EXPECT_TRUE(WaitUntil([&] { return monitor->SignalQuality() == 40; })) << monitor->SignalQuality();
}

TEST(WifiQuality, FindsABusThatComesAfterTheMonitorStarted) {
  // A socket path under the temp directory that does not exist yet, made distinct per process.
  const QString socket = QDir::temp().filePath(QStringLiteral("ornix-late-bus-%1").arg(::getpid()));
  std::atomic<int> reads{0};
  auto monitor = CountedMonitor("unix:path=" + socket, kNoStatistics, reads);
  ASSERT_TRUE(WaitUntil([&] { return reads >= 2; }));  // no bus yet

  // The bus now starts at the very address the monitor was given, so the monitor must keep
  // retrying that address after its earlier failures.
  testing::PrivateBus bus("unix:path=" + socket);
  ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
  FakeNetworkManager service(bus.address, 55);
  ASSERT_TRUE(service.registered);
  EXPECT_TRUE(WaitUntil([&] { return monitor->SignalQuality() == 55; })) << monitor->SignalQuality();
  monitor.reset();
  QFile::remove(socket);
}

TEST(WifiQuality, FallsBackToTheKernelStatisticsWithoutABus) {
  const std::filesystem::path fixture =
      std::filesystem::temp_directory_path() / ("ornix-wireless-" + std::to_string(::getpid()));
  // One row with link quality 49. On the scale the parse cases show, where 70 gives 100, 49 gives
  // the 70 awaited below.
  std::ofstream(fixture)
      << "Inter-| sta-|   Quality        |   Discarded packets               | Missed | WE\n"
         " face | tus | link level noise |  nwid  crypt   frag  retry   misc | beacon | 22\n"
         "wlp2s0: 0000   49.  -61.  -256        0      0      0      0     13        0\n";
  std::atomic<int> reads{0};
  auto monitor = CountedMonitor(kNoBus, fixture.string(), reads);
  EXPECT_TRUE(WaitUntil([&] { return monitor->SignalQuality() == 70; })) << monitor->SignalQuality();
  monitor.reset();
  std::filesystem::remove(fixture);
}

TEST(WifiQuality, WithNothingToAskStaysAtZero) {
  std::atomic<int> reads{0};
  auto monitor = CountedMonitor(kNoBus, kNoStatistics, reads);
  // Two finished reads ensure the monitor has tried and failed before the value is checked.
  ASSERT_TRUE(WaitUntil([&] { return reads >= 2; }));
  EXPECT_EQ(monitor->SignalQuality(), 0u);
}

TEST(WifiQuality, ParsesTheFirstInterfaceOfTheKernelStatistics) {
  const std::string heading =
      "Inter-| sta-|   Quality        |   Discarded packets               | Missed | WE\n"
      " face | tus | link level noise |  nwid  crypt   frag  retry   misc | beacon | 22\n";
  // Link quality is scaled so that 70 gives 100: 35 gives 50, 21 gives 30, and 94 is capped at
  // 100, with or without a trailing dot. Only the first interface row counts. No rows, a row
  // without quality, a negative quality or a name without its colon each give no value.
  const struct {
    std::string rows;
    std::optional<uint32_t> quality;
  } cases[] = {
      {" wlan0: 0000   70.  -40.  -256  0 0 0 0 0 0\n", 100},
      {" wlan0: 0000   35   -70   -256  0 0 0 0 0 0\n", 50},
      {" wlan0: 0000    0.  -90.  -256  0 0 0 0 0 0\n", 0},
      {" wlan0: 0000   94.  -20.  -256  0 0 0 0 0 0\n", 100},  // drivers with another full scale
      {" wlan0: 0000   21.  -80.  -256  0 0 0 0 0 0\n wlan1: 0000   70.  -40.  -256  0 0 0 0 0 0\n", 30},
      {"", std::nullopt},
      {" wlan0: 0000\n", std::nullopt},
      {" wlan0: 0000   -5.  -40.  -256  0 0 0 0 0 0\n", std::nullopt},
      {" wlan0 0000   70.  -40.  -256\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseProcWireless(heading + c.rows), c.quality) << c.rows;
  // Text without even the two heading lines also gives no value.
  EXPECT_EQ(ParseProcWireless(""), std::nullopt);
}

}  // namespace
}  // namespace ornix

#include "wifi_quality_test.moc"
