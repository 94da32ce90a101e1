#include "app/settings_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace ornix {
namespace {

TEST(SettingsFolder, CommandLineThenWritableProgramFolderThenUserConfig) {
  const auto home = std::filesystem::temp_directory_path() / ("ornix-home-" + std::to_string(::getpid()));
  EXPECT_EQ(ResolveSettingsFolder("/given", "/tmp", home.string()), "/given");
  EXPECT_EQ(ResolveSettingsFolder("", "/tmp", home.string()), "/tmp");
  const std::string fallback = ResolveSettingsFolder("", "/nonexistent-program-dir", home.string());
  EXPECT_EQ(fallback, (home / ".config" / "ornix-flight").string());
  EXPECT_TRUE(std::filesystem::is_directory(fallback));
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace ornix
