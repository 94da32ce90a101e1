/*
 * Chooses the settings folder and the user's XDG folders from the values passed in.
 */
#include "app/settings_folder.h"

#include <unistd.h>

#include <filesystem>

namespace ornix {

std::string ResolveSettingsFolder(const std::string& commandLineFolder, const std::string& programFolder,
                                  const std::string& userConfigFolder) {
  if (!commandLineFolder.empty()) return commandLineFolder;
  // Installed when the folder's last part is "bin", e.g. /usr/bin, however writable it is.
  const bool installed = std::filesystem::path(programFolder).filename() == "bin";
  if (!programFolder.empty() && !installed && ::access(programFolder.c_str(), W_OK) == 0)
    return programFolder;
  const std::filesystem::path config = std::filesystem::path(userConfigFolder) / "ornix-flight";
  std::error_code ignored;
  // Creation errors are ignored; the path is returned either way.
  std::filesystem::create_directories(config, ignored);
  return config.string();
}

namespace {

// An XDG base folder: the variable when it holds an absolute path, otherwise the default under home.
std::string XdgFolder(const char* variable, const std::string& homeFolder, const char* fallback) {
  // A relative or empty value falls back: home /home/u gives /home/u/.config.
  if (variable != nullptr && variable[0] == '/') return variable;
  return (std::filesystem::path(homeFolder) / fallback).string();
}

}  // namespace

std::string UserConfigFolder(const char* xdgConfigHome, const std::string& homeFolder) {
  return XdgFolder(xdgConfigHome, homeFolder, ".config");
}

std::string UserDataFolder(const char* xdgDataHome, const std::string& homeFolder) {
  return XdgFolder(xdgDataHome, homeFolder, ".local/share");
}

}  // namespace ornix
