#pragma once
// Where the settings files live.

#include <string>

namespace ornix {

// The folder given on the command line; otherwise the program's own folder when it is a writable
// build tree or portable copy; otherwise `ornix-flight` in the user's configuration folder, created
// when missing. An installed program (one that lives in a `bin` folder) never writes beside itself,
// even when it could, as root can.
std::string ResolveSettingsFolder(const std::string& commandLineFolder, const std::string& programFolder,
                                  const std::string& userConfigFolder);

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, otherwise
// ~/.config.
std::string UserConfigFolder(const char* xdgConfigHome, const std::string& homeFolder);

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, otherwise ~/.local/share.
std::string UserDataFolder(const char* xdgDataHome, const std::string& homeFolder);

}  // namespace ornix
