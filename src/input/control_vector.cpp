/*
 * Turns the pilot's control vector into the progressive motion command, with helpers to compare,
 * mix and display it. Every number reaches the drone as its raw float bit pattern through
 * FloatBits.
 */
#include "input/control_vector.h"

#include <cmath>
#include <cstring>

namespace ornix {

bool SameBytes(const TControlVector& a, const TControlVector& b) {
  // memcmp over the whole struct is exact because the static_assert rules out padding.
  return std::memcmp(&a, &b, sizeof(TControlVector)) == 0;
}

int32_t FloatBits(float value) {
  int32_t bits = 0;
  // memcpy copies the bits without pointer punning, e.g. 1.0f gives 1065353216.
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float MixCombinedYaw(const TControlVector& vector, int32_t mixPercent) {
  // Computed in long double and rounded once: pitch 0.5, roll 0.5 and mix 100 add 0.25 to the yaw.
  const long double added = static_cast<long double>(vector.Pitch) * vector.Roll * mixPercent / 100.0L;
  return static_cast<float>(added + vector.Yaw);
}

int ProgressiveFlag(const TControlVector& vector, bool noHover) {
  if (noHover) return 1;
  return vector.Pitch != 0 || vector.Roll != 0 ? 1 : 0;
}

std::string ProgressiveCommand(const TControlVector& vector, bool noHover) {
  // The negation of a zero pitch would be -0, a pattern the drone does not expect.
  const int32_t pitch = vector.Pitch == 0 ? 0 : FloatBits(-vector.Pitch);
  return "AT*PCMD_MAG=#," + std::to_string(ProgressiveFlag(vector, noHover)) + "," +
         std::to_string(FloatBits(vector.Roll)) + "," + std::to_string(pitch) + "," +
         std::to_string(FloatBits(vector.Gaz)) + "," + std::to_string(FloatBits(vector.Yaw)) + ",0,0";
}

int BarPosition(double value) { return static_cast<int>(std::nearbyint(-value * 20)); }

}  // namespace ornix
