#include "app/settings_folder.h"

#include <unistd.h>

#include <filesystem>

namespace ornix {

std::string ResolveSettingsFolder(const std::string& commandLineFolder, const std::string& programFolder,
                                  const std::string& userConfigFolder) {
  if (!commandLineFolder.empty()) return commandLineFolder;
  const bool installed = std::filesystem::path(programFolder).filename() == "bin";
  if (!programFolder.empty() && !installed && ::access(programFolder.c_str(), W_OK) == 0)
    return programFolder;
  const std::filesystem::path config = std::filesystem::path(userConfigFolder) / "ornix-flight";
  std::error_code ignored;
  std::filesystem::create_directories(config, ignored);
  return config.string();
}

std::string UserConfigFolder(const char* xdgConfigHome, const std::string& homeFolder) {
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') return xdgConfigHome;
  return (std::filesystem::path(homeFolder) / ".config").string();
}

}  // namespace ornix
