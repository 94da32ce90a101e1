// Entry point of the plain (non-window) test programs.
#include <gtest/gtest.h>

// GLib keeps one allocation for the life of the process; it is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libglib-2.0.so\n"; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
