/*
 * Reads whole files as raw bytes. ReadFixture looks names up under the ORNIX_FIXTURES_DIR folder
 * set at build time and turns an empty read into an exception.
 */
#include "support/fixtures.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ornix::testing {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A stream that failed to open yields no characters, so a missing file reads as empty.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadFixture(const std::string& name) {
  const std::string path = std::string(ORNIX_FIXTURES_DIR) + "/" + name;
  std::string bytes = ReadFile(path);
  if (bytes.empty()) throw std::runtime_error("missing or empty capture " + path);
  return bytes;
}

}  // namespace ornix::testing
