#include "config/trackbar_scale.h"

#include <cmath>
#include <limits>

namespace ornix {

int RoundHalfEven(double value) {
  // A dump may carry any float; a trackbar position stays a valid integer whatever it is.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  const double floor = std::floor(value);
  const double fraction = value - floor;
  double rounded = fraction < 0.5 ? floor : floor + 1;
  if (fraction == 0.5 && std::fmod(floor, 2.0) == 0) rounded = floor;
  return static_cast<int>(rounded);
}

int TrackbarDecimals(std::string_view trackbarName) {
  return trackbarName.size() > 1 && trackbarName[1] == 'I' ? 0 : 2;
}

std::string_view TrackbarSuffix(std::string_view trackbarName) {
  return trackbarName.size() > 2 ? trackbarName.substr(2) : std::string_view();
}

std::string TrackbarLabel(double value, std::string_view trackbarName, const NumberFormat& format) {
  return FormatFloatLocal(value, FloatFormat::Fixed, 5, TrackbarDecimals(trackbarName), format);
}

TrackbarSetting TrackbarSettingFor(float maximum, float minimum, float position, int tickCount) {
  TrackbarSetting setting;
  // Scaled in double, as the shown values are single floats: 0.7f x 100 is 69.99999, rounds to 70.
  setting.maximum = RoundHalfEven(static_cast<double>(maximum) * 100);
  setting.minimum = RoundHalfEven(static_cast<double>(minimum) * 100);
  setting.tickSpacing = RoundHalfEven((setting.maximum - setting.minimum) / static_cast<double>(tickCount));
  setting.position = RoundHalfEven(static_cast<double>(position) * 100);
  return setting;
}

}  // namespace ornix
