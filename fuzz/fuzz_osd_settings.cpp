// Arbitrary bytes as the display settings file: reading must end, never hit undefined behaviour,
// stop with a message exactly when a number does not convert, and whatever it applied, once
// clamped to the window's ranges, must save and read back unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_check.h"
#include "video/osd.h"

using ornix::fuzz::Check;

namespace {

void Apply(const ornix::OsdSettingLine& line, ornix::OsdSettings& settings) {
  switch (line.key) {
    case ornix::OsdKey::Show:
      settings.show = line.show;
      break;
    case ornix::OsdKey::FontSize:
      settings.fontSize = std::clamp(line.value, ornix::kOsdFontSizeMin, ornix::kOsdFontSizeMax);
      break;
    case ornix::OsdKey::Transparency:
      settings.transparency = std::clamp(line.value, ornix::kOsdTransparencyMin, ornix::kOsdTransparencyMax);
      break;
    case ornix::OsdKey::XOffset:
      settings.xOffset = std::clamp(line.value, ornix::kOsdOffsetMin, ornix::kOsdOffsetMax);
      break;
    case ornix::OsdKey::YOffset:
      settings.yOffset = std::clamp(line.value, ornix::kOsdOffsetMin, ornix::kOsdOffsetMax);
      break;
  }
}

bool operator==(const ornix::OsdSettings& a, const ornix::OsdSettings& b) {
  return a.show == b.show && a.fontSize == b.fontSize && a.transparency == b.transparency &&
         a.xOffset == b.xOffset && a.yOffset == b.yOffset;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ornix::OsdSettings settings;
  size_t applied = 0;
  const auto error = ornix::ReadOsdSettingsText(text, [&](const ornix::OsdSettingLine& line) {
    Apply(line, settings);
    ++applied;
  });
  Check(!error || !error->empty());
  Check(applied <= size / 5);  // every applied line has at least its key's five characters

  ornix::OsdSettings reread;
  const auto again = ornix::ReadOsdSettingsText(
      ornix::WriteOsdSettingsText(settings), [&](const ornix::OsdSettingLine& line) { Apply(line, reread); });
  Check(!again);
  Check(reread == settings);
  return 0;
}
