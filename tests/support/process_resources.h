#pragma once
// What this test process holds, read from /proc: for tests that check nothing leaks.

namespace ornix::testing {

// Resident memory in KiB, -1 when it cannot be read.
long ResidentKilobytes();
// Open file descriptors.
int OpenDescriptors();

}  // namespace ornix::testing
