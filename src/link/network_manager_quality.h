#pragma once
// The signal strength that NetworkManager reports over D-Bus for the access point the first Wi-Fi
// device is associated with.

#include <memory>
#include <string>

#include "link/wifi_quality.h"

namespace ornix {

// `busAddress` empty means the system bus. The reader opens its own bus connection on the first
// Read, on the calling thread, and reconnects while the bus is away; it is silent when there is no
// bus, no NetworkManager, no Wi-Fi device or no connection. Works on a plain thread, with or without a
// QCoreApplication in the process.
std::unique_ptr<SignalQualityReader> MakeNetworkManagerReader(std::string busAddress);

// Where the program's measurements come from.
struct WifiSources {
  std::string busAddress;  // D-Bus address of NetworkManager's bus; empty for the system bus
  std::string procWirelessPath = "/proc/net/wireless";
};

// NetworkManager first, the kernel's wireless statistics when it gives nothing.
std::unique_ptr<SignalQualityReader> MakeWifiReader(const WifiSources& sources);

}  // namespace ornix
