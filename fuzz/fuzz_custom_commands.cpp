// Arbitrary bytes as a custom command file: the reader must end, never hit undefined behaviour,
// give items without line ends that write back to the same items, and pick commands that are
// trimmed and begin with "A".
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/custom_commands.h"
#include "fuzz_check.h"

using ornix::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> items = ornix::ParseCommandList(bytes);
  size_t kept = 0;
  for (const std::string& item : items) {
    Check(item.find_first_of("\r\n") == std::string::npos);
    kept += item.size();
    if (const auto command = ornix::PickCommand(item)) {
      Check(!command->empty() && command->front() == 'A');
      Check(static_cast<unsigned char>(command->back()) > ' ');
      Check(command->find(' ') == std::string::npos && command->find("//") == std::string::npos);
    }
  }
  Check(kept <= size);
  Check(ornix::ParseCommandList(ornix::FormatCommandList(items)) == items);
  // The converter's fields read the same bytes while the pilot types.
  for (const ornix::NumberFormat& format : ornix::fuzz::kDecimalMarks) {
    if (const auto value = ornix::ParseConverterFloat(bytes, format)) {
      const auto back = ornix::ParseConverterFloat(ornix::FormatConverterFloat(*value, format), format);
      Check(back && ornix::SingleAsInteger(*back) == ornix::SingleAsInteger(*value));
    }
  }
  if (const auto bits = ornix::ParseConverterInteger(bytes))
    Check(ornix::SingleAsInteger(ornix::IntegerAsSingle(*bits)) == *bits);
  return 0;
}
