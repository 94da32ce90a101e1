// Arbitrary text as a configuration dump, read with either decimal mark: the parse must end,
// never hit undefined behaviour, and report a failed value on the last line it listed.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/config_dump.h"
#include "fuzz_check.h"

using ornix::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const ornix::NumberFormat& format : ornix::fuzz::kDecimalMarks) {
    ornix::ConfigTable table;
    const ornix::ConfigDump dump = ornix::ParseConfigDump(text, table, format);
    size_t listed = 0;
    for (const auto& line : dump.lines) {
      Check(!line.empty() && line.find('\n') == std::string::npos);
      listed += line.size();
    }
    Check(listed <= size);
    if (dump.error) {
      Check(dump.error->line + 1 == dump.lines.size());
      Check(!ornix::DescribeConfigError(*dump.error).empty());
    }
  }
  return 0;
}
