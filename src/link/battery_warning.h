#pragma once
// The low-battery warning: when the pilot must be told to land. Plain C++, fed with every decoded
// telemetry datagram.

#include <cstdint>

namespace ornix {

// The state word's bit that the drone sets when its battery is too low to fly on.
inline constexpr uint32_t kNavStateLowBattery = 1u << 15;

inline constexpr uint32_t kBatteryWarningDefaultPercent = 20;
// Below this the warning stays on for good: a reading that creeps back up (a battery recovers a
// little at rest) must not tell the pilot that all is well.
inline constexpr uint32_t kBatteryCriticalPercent = 10;

enum class BatteryAlarm {
  None,
  Low,       // under the threshold or flagged by the drone
  Critical,  // once under 10 %: permanent
};

class BatteryWarning {
 public:
  explicit BatteryWarning(uint32_t thresholdPercent = kBatteryWarningDefaultPercent)
      : threshold_(thresholdPercent) {}

  // The alarm after a reading of `battery` percent with the drone's state word `navState`.
  BatteryAlarm Update(uint32_t battery, uint32_t navState);
  // True when the last Update turned the warning on (None to Low or Critical, or Low to Critical):
  // each crossing is noted once.
  bool JustRaised() const { return justRaised_; }

 private:
  const uint32_t threshold_;
  BatteryAlarm alarm_ = BatteryAlarm::None;
  bool justRaised_ = false;
};

}  // namespace ornix
