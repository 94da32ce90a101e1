#pragma once
// The GStreamer elements the program creates and the Debian package that brings each: a user
// whose system lacks one learns what to install. The package's dependencies are checked against
// this table (tests/app/package_test.sh).

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ornix {

struct ElementPackage {
  std::string_view element;
  std::string_view package;
};

// Every element the video path and the recording create, and the decoders the registry ranks
// highest on Debian.
std::span<const ElementPackage> ElementPackages();

// The Debian package that brings `element`; empty for an element outside the table.
std::string_view PackageOfElement(std::string_view element);

// "the GStreamer element h264parse is missing (Debian package gstreamer1.0-plugins-bad)";
// several elements are named together, each package once.
std::string MissingElementsText(const std::vector<std::string>& elements);

}  // namespace ornix
