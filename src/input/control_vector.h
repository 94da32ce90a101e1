#pragma once
// The pilot's four control values and the progressive motion command built from them.

#include <array>
#include <cstdint>
#include <string>

namespace ornix {

// Gaz (climb +), yaw (turn right +), pitch (forward +), roll (right +), each nominally -1..1.
// The same index order runs through every per-axis array of the input.
struct TControlVector {
  float Gaz = 0;
  float Yaw = 0;
  float Pitch = 0;
  float Roll = 0;

  float& operator[](int i) { return (&Gaz)[i]; }
  float operator[](int i) const { return (&Gaz)[i]; }
};
static_assert(sizeof(TControlVector) == 4 * sizeof(float));

inline constexpr int kControlAxes = 4;

// Byte-wise comparison: +0 and -0 differ, so a change of sign alone counts as a change.
bool SameBytes(const TControlVector& a, const TControlVector& b);

// The 32-bit pattern of a single float read as a signed integer, as the drone expects numbers.
int32_t FloatBits(float value);

// Combined yaw: the product of pitch and roll, scaled by `mixPercent`, is added to the yaw.
// Not clamped: a mix of 200 can reach 3.
float MixCombinedYaw(const TControlVector& vector, int32_t mixPercent);

// 1 when the drone should fly the vector instead of hovering: any pitch or roll, or "no hover".
int ProgressiveFlag(const TControlVector& vector, bool noHover);

// "AT*PCMD_MAG=#,flag,roll,pitch,gaz,yaw,0,0"; the pitch field carries the negated pitch, since
// the drone takes positive pitch as nose down.
std::string ProgressiveCommand(const TControlVector& vector, bool noHover);

// A -1..1 value as a -20..20 bar position: negated (the bars grow downwards), ties to even.
int BarPosition(double value);

}  // namespace ornix
