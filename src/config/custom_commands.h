#pragma once
// The custom command list: picking the command out of a prepared line, the list's file, and the
// converter between a float and the integer with the same 32 bits, as the protocol carries floats.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/number_format.h"

namespace ornix {

// The list before any file is loaded.
std::vector<std::string> DefaultCustomCommands();

// The command of a prepared line: the line trimmed, cut at its first blank or "//", trimmed
// again. Nothing when that leaves no text or a text that does not begin with "A".
std::optional<std::string> PickCommand(std::string_view line);

// A list file's bytes as items: lines end with CR LF, LF or CR; empty lines are kept as empty
// items; a last line needs no line end.
std::vector<std::string> ParseCommandList(std::string_view bytes);
// Every item followed by CR LF.
std::string FormatCommandList(const std::vector<std::string>& items);

struct CommandListFile {
  std::vector<std::string> items;
  std::string error;  // empty when the file was read; otherwise the path and the reason
};
CommandListFile ReadCommandListFile(const std::string& path);
// Replaces the file atomically; false, with the path and the reason in `error`, on failure.
bool SaveCommandListFile(const std::string& path, const std::vector<std::string>& items, std::string& error);

// The converter. Both ways keep every bit pattern of a number: NaN, the infinities and -0 too.
int32_t SingleAsInteger(float value);
float IntegerAsSingle(int32_t bits);
// A float field's text: decimal with either decimal mark, or "NAN", "INF", "-INF" in any case.
std::optional<float> ParseConverterFloat(std::string_view text, const NumberFormat& format);
// Enough digits to read back the same float; "-0" keeps its sign.
std::string FormatConverterFloat(float value, const NumberFormat& format);
std::optional<int32_t> ParseConverterInteger(std::string_view text);

}  // namespace ornix
