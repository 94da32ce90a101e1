/*
 * Maps the element factory names the program creates to the Debian packages that bring them, and
 * builds the message for missing elements. Each missing element is looked up in the table, and its
 * package is kept once in first-seen order. Both lists are then joined as English enumerations.
 */
#include "video/gstreamer_packages.h"

#include <algorithm>

namespace ornix {
namespace {

constexpr ElementPackage kElementPackages[] = {
    {"appsrc", "gstreamer1.0-plugins-base"},       {"appsink", "gstreamer1.0-plugins-base"},
    {"videoconvert", "gstreamer1.0-plugins-base"}, {"videobalance", "gstreamer1.0-plugins-good"},
    {"h264parse", "gstreamer1.0-plugins-bad"},     {"mpeg4videoparse", "gstreamer1.0-plugins-bad"},
    {"matroskamux", "gstreamer1.0-plugins-good"},  {"filesink", "libgstreamer1.0-0"},
    {"avdec_h264", "gstreamer1.0-libav"},          {"avdec_mpeg4", "gstreamer1.0-libav"},
};

// "a", "a and b", "a, b and c".
std::string Enumeration(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    // For three items, the separator before index 1 is ", " and before index 2 is " and ". An
    // empty list gives an empty string.
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace

std::span<const ElementPackage> ElementPackages() { return kElementPackages; }

std::string_view PackageOfElement(std::string_view element) {
  for (const ElementPackage& entry : kElementPackages)
    if (entry.element == element) return entry.package;
  return {};
}

std::string MissingElementsText(const std::vector<std::string>& elements) {
  std::vector<std::string> packages;
  for (const std::string& element : elements) {
    const std::string package(PackageOfElement(element));
    // An element outside the table adds no package. Two elements of one package, such as h264parse
    // and mpeg4videoparse, name it once.
    if (!package.empty() && std::find(packages.begin(), packages.end(), package) == packages.end())
      packages.push_back(package);
  }
  const bool several = elements.size() > 1;
  std::string text = std::string("the GStreamer element") + (several ? "s " : " ") + Enumeration(elements) +
                     (several ? " are missing" : " is missing");
  // When no element is in the table, the package parenthesis is left out.
  if (!packages.empty())
    text +=
        std::string(" (Debian package") + (packages.size() > 1 ? "s " : " ") + Enumeration(packages) + ")";
  return text;
}

}  // namespace ornix
