// Prints the program's table of GStreamer elements and their Debian packages, one "element
// package" pair a line, for the package test to check against dpkg.
#include <iostream>

#include "video/gstreamer_packages.h"

int main() {
  for (const ornix::ElementPackage& entry : ornix::ElementPackages())
    std::cout << entry.element << ' ' << entry.package << '\n';
}
