#include "app/settings_folder.h"

#include <unistd.h>

#include <filesystem>

namespace ornix {

std::string ResolveSettingsFolder(const std::string& commandLineFolder, const std::string& programFolder,
                                  const std::string& homeFolder) {
  if (!commandLineFolder.empty()) return commandLineFolder;
  if (!programFolder.empty() && ::access(programFolder.c_str(), W_OK) == 0) return programFolder;
  const std::filesystem::path config = std::filesystem::path(homeFolder) / ".config" / "ornix-flight";
  std::error_code ignored;
  std::filesystem::create_directories(config, ignored);
  return config.string();
}

}  // namespace ornix
