#pragma once
// Saving a settings file without ever leaving a half-written one behind.

#include <string>
#include <string_view>

namespace ornix {

// Writes `bytes` to a temporary file beside `path`, flushes it and renames it over `path`.
// On failure `path` is untouched and `error` (when given) says why.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace ornix
