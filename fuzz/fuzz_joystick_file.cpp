// Arbitrary text as a joystick file, read with either decimal mark: the reader must end, never hit
// undefined behaviour, and whatever it took in must be written back as a file it reads again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_check.h"
#include "input/joystick_file.h"

using ornix::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const ornix::NumberFormat& format : ornix::fuzz::kDecimalMarks) {
    ornix::JoystickSettings settings;
    if (const auto error = ornix::ReadJoystickText(text, settings, format)) Check(!error->empty());
    const std::string saved = ornix::JoystickFileText(settings);
    ornix::JoystickSettings reread;
    Check(!ornix::ReadJoystickText(saved, reread, format));
    // Integers come back exactly; reals to the 15 digits of the written form.
    Check(reread.Precision == settings.Precision && reread.OrnAxis == settings.OrnAxis &&
          reread.AxisSign == settings.AxisSign && reread.AxisKeys == settings.AxisKeys &&
          reread.BtnKeys == settings.BtnKeys && reread.ZeroTolerance == settings.ZeroTolerance);
  }
  return 0;
}
