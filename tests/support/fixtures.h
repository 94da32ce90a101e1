#pragma once
// The captured drone traffic beside the checkout (shared/fixtures/captured).

#include <string>

namespace ornix::testing {

// The bytes of one captured file; a missing or empty file fails the test that asked for it.
std::string ReadFixture(const std::string& name);

}  // namespace ornix::testing
