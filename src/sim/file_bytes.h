#pragma once
// The simulator's input files (captured streams, flight logs, recordings) read whole.

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace ornix::sim {

// The file's bytes, or nothing when it cannot be opened.
inline std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace ornix::sim
