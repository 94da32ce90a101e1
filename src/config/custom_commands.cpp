/*
 * Qt-free helpers behind the custom commands window: picking a command out of a prepared line,
 * splitting and joining a list file's lines, reading that file with POSIX calls under a size cap
 * and saving it atomically, and converting a float to and from the integer with its bits, with
 * their text parsing and formatting. The window only converts strings to and from QString around
 * these calls.
 */
#include "config/custom_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/atomic_file.h"

namespace ornix {
namespace {

// A list of prepared lines is a few kilobytes; anything near this size is not one.
constexpr size_t kMaxListFileBytes = 4 << 20;

// Every byte up to ' ' counts as blank, so tabs, CR and NUL are trimmed too; bytes above 0x7F are
// kept.
std::string_view TrimBlanksAndControls(std::string_view text) {
  const auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view upper) {
  return std::equal(text.begin(), text.end(), upper.begin(), upper.end(),
                    [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 'a' + 'A' : a) == b; });
}

}  // namespace

// The first line begins with a blank, which PickCommand trims away.
std::vector<std::string> DefaultCustomCommands() {
  return {
      R"( AT*CONFIG=#,"control:flight_anim","0,2000"' //ORNIX_ANIM_PHI_M30_DEG)",
      R"(AT*CONFIG=#,"control:flight_anim","1,2000"' //ORNIX_ANIM_PHI_30_DEG)",
      R"(AT*CONFIG=#,"control:flight_anim","2,2000"' //ORNIX_ANIM_THETA_M30_DEG)",
      R"(AT*CONFIG=#,"control:flight_anim","3,2000"' //ORNIX_ANIM_THETA_30_DEG)",
  };
}

std::optional<std::string> PickCommand(std::string_view line) {
  line = TrimBlanksAndControls(line);
  // find returns npos for a missing separator, so min picks the earlier one that exists, and the
  // whole line stays when neither does. A blank inside the command also cuts it. Example: the
  // second default line keeps AT*CONFIG=#,"control:flight_anim","1,2000"' and drops the blank and
  // comment after it.
  line = line.substr(0, std::min(line.find(' '), line.find("//")));
  line = TrimBlanksAndControls(line);
  // Only a leading uppercase 'A' qualifies, so lowercase "at..." and comment-only lines give
  // nothing.
  if (line.empty() || line.front() != 'A') return std::nullopt;
  return std::string(line);
}

std::vector<std::string> ParseCommandList(std::string_view bytes) {
  std::vector<std::string> items;
  while (!bytes.empty()) {
    // Example: "a\r\nb\rc\n" gives a, b, c. A text ending in a line end adds no empty last item,
    // since the loop stops once nothing remains; "\n\n" gives two empty items.
    const size_t end = bytes.find_first_of("\r\n");
    items.emplace_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    // CR immediately followed by LF is one line end; a lone CR or LF is one on its own, so "\n\r"
    // holds two.
    const bool crLf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
    bytes.remove_prefix(end + (crLf ? 2 : 1));
  }
  return items;
}

std::string FormatCommandList(const std::vector<std::string>& items) {
  std::string bytes;
  for (const std::string& item : items) bytes.append(item).append("\r\n");
  return bytes;
}

CommandListFile ReadCommandListFile(const std::string& path) {
  CommandListFile file;
  // O_CLOEXEC keeps the descriptor from being inherited by child processes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    file.error = "cannot open " + path + ": " + std::strerror(errno);
    return file;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried rather than reported.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) file.error = "cannot read " + path + ": " + std::strerror(errno);
    // Checked before appending, so the buffer never grows past the cap; n == 0 is end of file and
    // ends the loop.
    if (n > 0 && bytes.size() + static_cast<size_t>(n) > kMaxListFileBytes)
      file.error = "cannot read " + path + ": larger than " + std::to_string(kMaxListFileBytes) + " bytes";
    if (n <= 0 || !file.error.empty()) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  // Items are parsed only from a complete read; on any error they stay empty and the caller keeps
  // its list.
  if (file.error.empty()) file.items = ParseCommandList(bytes);
  return file;
}

bool SaveCommandListFile(const std::string& path, const std::vector<std::string>& items, std::string& error) {
  return WriteFileAtomically(path, FormatCommandList(items), &error);
}

// bit_cast keeps the exact 32 bits: 1.0f gives 1065353216 and -0.0f gives INT32_MIN.
int32_t SingleAsInteger(float value) { return std::bit_cast<int32_t>(value); }

float IntegerAsSingle(int32_t bits) { return std::bit_cast<float>(bits); }

std::optional<float> ParseConverterFloat(std::string_view text, const NumberFormat& format) {
  text = TrimBlanksAndControls(text);
  // The special values are matched by name first, in any case; any other text, including "-NAN",
  // goes to ParseFloatText.
  if (EqualsIgnoringCase(text, "NAN")) return std::numeric_limits<float>::quiet_NaN();
  if (EqualsIgnoringCase(text, "INF") || EqualsIgnoringCase(text, "+INF"))
    return std::numeric_limits<float>::infinity();
  if (EqualsIgnoringCase(text, "-INF")) return -std::numeric_limits<float>::infinity();
  return ParseFloatText(text, format);
}

std::string FormatConverterFloat(float value, const NumberFormat& format) {
  // -0 compares equal to 0, so signbit is needed to keep the sign in the text.
  if (value == 0 && std::signbit(value)) return "-0";
  // Nine significant digits tell every single float apart.
  return FormatFloatLocal(value, FloatFormat::General, 9, 0, format);
}

// Same rules as the configuration integers after trimming blanks and controls: "+-1", "1.5" and
// values beyond 32 bits fail.
std::optional<int32_t> ParseConverterInteger(std::string_view text) {
  text = TrimBlanksAndControls(text);
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace ornix
