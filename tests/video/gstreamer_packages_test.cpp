// What a user reads when a GStreamer element is missing: the element and the Debian package to
// install. That the packages are the right ones is the package test's to check (dpkg knows).
#include "video/gstreamer_packages.h"

#include <gtest/gtest.h>

#include <set>

namespace ornix {
namespace {

TEST(GStreamerPackagesTest, MissingElementsAreNamedWithThePackagesThatBringThem) {
  const struct {
    std::vector<std::string> missing;
    std::string text;
  } cases[] = {
      {{"h264parse"}, "the GStreamer element h264parse is missing (Debian package gstreamer1.0-plugins-bad)"},
      {{"h264parse", "mpeg4videoparse"},
       "the GStreamer elements h264parse and mpeg4videoparse are missing (Debian package "
       "gstreamer1.0-plugins-bad)"},
      {{"h264parse", "matroskamux", "filesink"},
       "the GStreamer elements h264parse, matroskamux and filesink are missing (Debian packages "
       "gstreamer1.0-plugins-bad, gstreamer1.0-plugins-good and libgstreamer1.0-0)"},
      // An element the table does not know is still named.
      {{"nosuchelement"}, "the GStreamer element nosuchelement is missing"},
      {{"nosuchelement", "videobalance"},
       "the GStreamer elements nosuchelement and videobalance are missing (Debian package "
       "gstreamer1.0-plugins-good)"},
  };
  for (const auto& c : cases) EXPECT_EQ(MissingElementsText(c.missing), c.text);
}

TEST(GStreamerPackagesTest, EachElementIsListedOnce) {
  std::set<std::string_view> seen;
  for (const ElementPackage& entry : ElementPackages()) {
    EXPECT_TRUE(seen.insert(entry.element).second) << entry.element;
    EXPECT_EQ(PackageOfElement(entry.element), entry.package);
  }
  EXPECT_EQ(PackageOfElement("nosuchelement"), "");
}

}  // namespace
}  // namespace ornix
