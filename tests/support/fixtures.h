#pragma once
// The captured drone traffic kept with the tests (tests/data/captured), and files tests write.

#include <string>

namespace ornix::testing {

// The bytes of one captured file. A missing or empty file throws, which fails and ends the test
// that asked for it before it can read past an empty buffer.
std::string ReadFixture(const std::string& name);

// The bytes of the file at `path`; empty when there is none.
std::string ReadFile(const std::string& path);

}  // namespace ornix::testing
