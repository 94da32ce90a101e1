/*
 * Checks where the program keeps its settings: a folder given on the command line comes first,
 * then the program's own folder when it is writable, and otherwise an "ornix-flight" folder that
 * is created under the user configuration folder. The configuration and data folders take an XDG
 * value only when it is absolute.
 */
#include "app/settings_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace ornix {
namespace {

TEST(SettingsFolder, CommandLineThenWritableProgramFolderThenUserConfig) {
  // The process id keeps this run's folder apart from other runs, and the folder is removed at the
  // end.
  const auto config = std::filesystem::temp_directory_path() / ("ornix-config-" + std::to_string(::getpid()));
  EXPECT_EQ(ResolveSettingsFolder("/given", "/tmp", config.string()), "/given");
  EXPECT_EQ(ResolveSettingsFolder("", "/tmp", config.string()), "/tmp");
  const std::string fallback = ResolveSettingsFolder("", "/nonexistent-program-dir", config.string());
  EXPECT_EQ(fallback, (config / "ornix-flight").string());
  EXPECT_TRUE(std::filesystem::is_directory(fallback));
  std::filesystem::remove_all(config);
}

TEST(SettingsFolder, AnInstalledProgramKeepsItsSettingsInTheUserConfigurationEvenWhenItsFolderIsWritable) {
  const auto root =
      std::filesystem::temp_directory_path() / ("ornix-installed-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "usr" / "bin");
  // The usr/bin folder is created, so it is writable, yet a program folder in such a tree still
  // loses to the user configuration.
  EXPECT_EQ(ResolveSettingsFolder("", (root / "usr" / "bin").string(), (root / "config").string()),
            (root / "config" / "ornix-flight").string());
  std::filesystem::remove_all(root);
}

TEST(SettingsFolder, TheUserFoldersFollowXdgWhenItIsAbsolute) {
  EXPECT_EQ(UserConfigFolder("/xdg/config", "/home/pilot"), "/xdg/config");
  // A relative, empty or null XDG value is passed over for home/.config.
  EXPECT_EQ(UserConfigFolder("relative/config", "/home/pilot"), "/home/pilot/.config");
  EXPECT_EQ(UserConfigFolder("", "/home/pilot"), "/home/pilot/.config");
  EXPECT_EQ(UserConfigFolder(nullptr, "/home/pilot"), "/home/pilot/.config");
  EXPECT_EQ(UserDataFolder("/xdg/data", "/home/pilot"), "/xdg/data");
  EXPECT_EQ(UserDataFolder(nullptr, "/home/pilot"), "/home/pilot/.local/share");
}

}  // namespace
}  // namespace ornix
