#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace ornix::testing {

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(ORNIX_FIXTURES_DIR) + "/" + name, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.empty()) ADD_FAILURE() << "missing or empty capture " << name;
  return bytes;
}

}  // namespace ornix::testing
