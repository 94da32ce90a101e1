// The video commands' bindings: their file, and joystick buttons acting once per press.
#include "input/media_bindings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace ornix {
namespace {

// Covers a joystick button (-3), a letter and 0 all at once. Once the file is removed, loading
// falls back to the defaults instead of failing.
TEST(MediaBindings, TheFileReadsBackWhatWasSavedAndKeepsTheDefaultsForWhatItLacks) {
  MediaBindings chosen;
  chosen[MediaCommand::Record] = -3;  // joystick button 3
  chosen[MediaCommand::Snapshot] = 'P';
  chosen[MediaCommand::FullScreen] = 0;
  const auto path = std::filesystem::temp_directory_path() / ("ornix-media-" + std::to_string(::getpid()));
  std::string error;
  ASSERT_TRUE(SaveMediaBindings(path.string(), chosen, &error)) << error;
  EXPECT_EQ(LoadMediaBindings(path.string()), chosen);
  std::filesystem::remove(path);
  EXPECT_EQ(LoadMediaBindings(path.string()), MediaBindings()) << "no file: F9, F8, F11";

  struct Case {
    const char* text;
    int32_t record;
  };
  // Accepted values are positive key codes and buttons -1 to -20. A value of -21 or 255, trailing
  // junk, an empty value, a lowercase key or a '#' line each leave Record at its default 120,
  // listed as F9 in the choice test below.
  for (const Case& c : {Case{"Record=65\r\n", 65}, Case{"Record=-20\n", -20}, Case{"Record=-21\n", 120},
                        Case{"Record=255\n", 120}, Case{"Record=6x\n", 120}, Case{"Record=\n", 120},
                        Case{"record=65\n", 120}, Case{"# Record=65\n", 120}})
    EXPECT_EQ(ParseMediaBindings(c.text)[MediaCommand::Record], c.record) << c.text;
}

// The list opens with NONE = 0 and includes joystick buttons -1 to -20, letters and the
// function-key codes the defaults use. A code not listed, such as 255, gives -1.
TEST(MediaBindings, TheChoicesHoldNoneEveryButtonTheKeysAndTheDefaults) {
  const auto& items = MediaBindingItems();
  EXPECT_EQ(items.front().text, "NONE");
  EXPECT_EQ(items.front().value, 0);
  for (int32_t binding : {-1, -20, int32_t{'A'}, 119, 120, 122, 123})
    EXPECT_GE(MediaBindingItemFor(binding), 0) << binding;
  EXPECT_EQ(items[static_cast<size_t>(MediaBindingItemFor(120))].text, "F9");
  EXPECT_EQ(items[static_cast<size_t>(MediaBindingItemFor(-3))].text, "Joystick BTN3");
  EXPECT_EQ(MediaBindingItemFor(255), -1);
}

// Button -n is read from states[n - 1], so -1 is states[0] and -20 is states[19]. Pressed reports
// a command only on an up-to-down change: holding reports nothing, and releasing then pressing
// again reports once more.
TEST(MediaButtonWatch, ABoundButtonActsOnceWhenItGoesDownAndKeysAreNotItsBusiness) {
  MediaBindings bindings;
  bindings[MediaCommand::Record] = -1;
  bindings[MediaCommand::Snapshot] = -20;  // the last button
  MediaButtonWatch watch;
  ButtonStates states{};
  EXPECT_TRUE(watch.Pressed(states, bindings).empty());
  states[0] = 1;
  EXPECT_EQ(watch.Pressed(states, bindings), std::vector<MediaCommand>{MediaCommand::Record});
  EXPECT_TRUE(watch.Pressed(states, bindings).empty()) << "held";
  states[19] = 1;
  EXPECT_EQ(watch.Pressed(states, bindings), std::vector<MediaCommand>{MediaCommand::Snapshot});
  states = {};
  EXPECT_TRUE(watch.Pressed(states, bindings).empty()) << "released";
  states[0] = 1;
  EXPECT_EQ(watch.Pressed(states, bindings), std::vector<MediaCommand>{MediaCommand::Record}) << "again";
}

}  // namespace
}  // namespace ornix
