#pragma once
// Where the settings files live.

#include <string>

namespace ornix {

// The folder given on the command line; otherwise the program's own folder when it is writable
// (build tree, portable copy); otherwise ~/.config/ornix-flight, created when missing.
std::string ResolveSettingsFolder(const std::string& commandLineFolder, const std::string& programFolder,
                                  const std::string& homeFolder);

}  // namespace ornix
