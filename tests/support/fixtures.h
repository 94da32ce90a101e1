#pragma once
// The captured drone traffic kept with the tests (tests/data/captured).

#include <string>

namespace ornix::testing {

// The bytes of one captured file. A missing or empty file throws, which fails and ends the test
// that asked for it before it can read past an empty buffer.
std::string ReadFixture(const std::string& name);

}  // namespace ornix::testing
