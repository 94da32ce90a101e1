/*
 * These tests cover the joystick settings file. JoystickFileText writes JoystickSettings as text,
 * ReadJoystickText parses that text back under a NumberFormat, and SaveJoystickFile,
 * LoadJoystickFile and InstallDefaultJoystickFile move it to and from disk. The checks cover the
 * exact default text, a lossless round trip under either decimal mark, lines that touch only their
 * own field, and errors that stop reading but keep what came before. They also check that
 * installing never overwrites a pilot's file. The install test further checks the default bindings
 * against the Joystick window's lists and the video key defaults.
 */
#include "input/joystick_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "input/binding_lists.h"
#include "input/flight_actions.h"
#include "input/media_bindings.h"

namespace ornix {
namespace {

// The two formats differ only in their first field, '.' or ','. Reading is run under both to show
// that the file's numbers do not depend on the locale's decimal mark.
const NumberFormat kDot{'.', ':'};
const NumberFormat kComma{',', ':'};

// Every line ends in CRLF and the keys come in a fixed order. Each float is written with a leading
// space, fifteen significant digits and a signed four-digit exponent. For example, 65535 becomes "
// 6.55350000000000E+0004" and 32767.5 becomes " 3.27675000000000E+0004".
TEST(JoystickFile, DefaultsAreWrittenInTheFixedForm) {
  const std::string r65535 = " 6.55350000000000E+0004";
  const std::string r0 = " 0.00000000000000E+0000";
  const std::string rHalf = " 3.27675000000000E+0004";
  // Repeats one field six times, separated by ';', to match the six-element float rows.
  const auto six = [](const std::string& r) { return r + ";" + r + ";" + r + ";" + r + ";" + r + ";" + r; };
  EXPECT_EQ(JoystickFileText(JoystickSettings{}),
            "Precision=40\r\nReleaseTime=20\r\nOrnAxis=6;6;6;6\r\nAxisSign=1;1;1;1\r\n"
            "AxisKeys=0;0;0;0;0;0;0;0\r\nBtnKeys=0;0;0;0;0;0;0;0;0;0;0\r\n"
            "AxisMax=" +
                six(r65535) + "\r\nAxisMin=" + six(r0) + "\r\nAxisZero=" + six(rHalf) +
                "\r\nZeroTolerance=10\r\nCombinedYaw=0\r\n");
}

// The values include a negative release time, negative button codes and fractions such as
// 123456.789012345 and 0.0005. The round trip compares with exact equality, so the written digits
// must carry every double back unchanged.
TEST(JoystickFile, WhatIsSavedLoadsBackInEitherLocale) {
  JoystickSettings saved;
  saved.Precision = 20;
  saved.ReleaseTime = -1;
  saved.OrnAxis = {0, 6, 2, 5};
  saved.AxisSign = {-1, 1, 1, -1};
  saved.AxisKeys = {65, 81, 37, 39, 0, 0, 96, 105};
  saved.BtnKeys = {-3, 32, 0, -20, 112, 119, 45, 38, 40, 37, 39};
  saved.AxisMax = {61234, 65535, 1e-3, 123456.789012345, 7, 8};
  saved.AxisMin = {-12.5, 0, 0, 1, 2, 3};
  saved.AxisZero = {30617, 32767.5, 0.0005, 5, 4.5, 5.5};
  saved.ZeroTolerance = 15;
  saved.CombinedYaw = 150;
  // The text is written once and read under each format, so the writer's output must parse
  // whichever mark the reader expects.
  for (const NumberFormat& format : {kDot, kComma}) {
    JoystickSettings loaded;
    EXPECT_EQ(ReadJoystickText(JoystickFileText(saved), loaded, format), std::nullopt);
    EXPECT_EQ(loaded, saved) << format.decimalSeparator;
  }
}

TEST(JoystickFile, SingleLinesChangeOnlyTheirFields) {
  struct Case {
    const char* text;
    void (*change)(JoystickSettings&);
  };
  // A row equal to the default changes nothing. An eight-value AxisMin keeps its first six values
  // and accepts a bare "\n" ending. A leading space, an unknown key and a lowercase key are all
  // ignored. A repeated key takes its last value, even with spaces around it. AxisKeys wraps
  // out-of-range values instead of rejecting them: 300 becomes 44 and -1 becomes 255.
  const Case cases[] = {
      {"ReleaseTime=-1", [](JoystickSettings& s) { s.ReleaseTime = -1; }},
      {"AxisSign=-1;1;1;-1",
       [](JoystickSettings& s) {
         s.AxisSign = {-1, 1, 1, -1};
       }},
      {"AxisMax=65535;65535;65535;65535;65535;65535", [](JoystickSettings&) {}},
      {"AxisMin=1;2;3;4;5;6;7;8\n", [](JoystickSettings& s) { s.AxisMin = {1, 2, 3, 4, 5, 6}; }},
      {" Precision=5\r\nunknown=1\r\nprecision=6", [](JoystickSettings&) {}},
      {"Precision=5\nPrecision= 7 ", [](JoystickSettings& s) { s.Precision = 7; }},
      {"AxisKeys=300;-1;0;0;0;0;0;0", [](JoystickSettings& s) { s.AxisKeys[0] = 44, s.AxisKeys[1] = 255; }},
  };
  for (const Case& c : cases) {
    // Each case starts from defaults on both sides, so any field the line should not touch shows
    // up as a difference.
    JoystickSettings loaded, expected;
    EXPECT_EQ(ReadJoystickText(c.text, loaded, kDot), std::nullopt) << c.text;
    c.change(expected);
    EXPECT_EQ(loaded, expected) << c.text;
  }
}

// Either mark is accepted under either format, even when mixed within one row, as in "1.5;2,5".
TEST(JoystickFile, DecimalMarkOfEitherKindIsAccepted) {
  for (const NumberFormat& format : {kDot, kComma}) {
    for (const char* line : {"AxisZero=1.5;2,5;3;4;5;6", "AxisZero=1,5;2.5;3;4;5;6"}) {
      JoystickSettings loaded;
      EXPECT_EQ(ReadJoystickText(line, loaded, format), std::nullopt) << line;
      EXPECT_EQ(loaded.AxisZero, (std::array<double, 6>{1.5, 2.5, 3, 4, 5, 6})) << line;
    }
  }
}

// "OrnAxis=1;0" has only two of four values, so the third is empty and its text is quoted as ''.
// The 1 and 0 already read stay, the last two remain at the default 6, and ReleaseTime after the
// failing line keeps its default 20.
TEST(JoystickFile, ConversionErrorKeepsWhatWasReadBeforeIt) {
  JoystickSettings loaded;
  const std::optional<std::string> error =
      ReadJoystickText("Precision=7\r\nOrnAxis=1;0\r\nReleaseTime=5\r\n", loaded, kDot);
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "'' is not a valid integer value");
  EXPECT_EQ(loaded.Precision, 7);
  EXPECT_EQ(loaded.OrnAxis, (std::array<uint8_t, 4>{1, 0, 6, 6}));
  EXPECT_EQ(loaded.ReleaseTime, 20) << "lines after the error are not read";

  // The same settings object is reused here. The check only needs the message and the fields
  // stored before the failure.
  EXPECT_EQ(ReadJoystickText("ZeroTolerance=ten", loaded, kDot), "'ten' is not a valid integer value");
  // AxisMax[0] takes 1 before the 'x' in the second slot stops the read.
  EXPECT_EQ(ReadJoystickText("AxisMax=1;x;3;4;5;6", loaded, kDot), "'x' is not a valid floating point value");
  EXPECT_EQ(loaded.AxisMax[0], 1);
  // A number too large is reported the same way as text that is not a number, unlike the wrapping
  // AxisKeys values above.
  EXPECT_EQ(ReadJoystickText("Precision=99999999999", loaded, kDot),
            "'99999999999' is not a valid integer value");
}

TEST(JoystickFile, SaveReplacesTheFileWholeOrNotAtAll) {
  // The directory may already exist from an earlier run, in which case mkdir fails harmlessly.
  const std::string dir = ::testing::TempDir() + "/joystick_file_save";
  ::mkdir(dir.c_str(), 0755);
  const std::string path = dir + "/" + kDefaultJoystickFile;
  JoystickSettings settings;
  settings.CombinedYaw = 75;
  ASSERT_EQ(SaveJoystickFile(path, settings), std::nullopt);
  JoystickSettings loaded;
  ASSERT_EQ(LoadJoystickFile(path, loaded, kDot), std::nullopt);
  EXPECT_EQ(loaded, settings);

  // The "missing" subdirectory is never created, so both the save and the load return an error.
  EXPECT_TRUE(SaveJoystickFile(dir + "/missing/x.par", settings));
  EXPECT_TRUE(LoadJoystickFile(dir + "/missing/x.par", loaded, kDot));
}

TEST(JoystickFile, ANewPilotGetsKeyboardBindingsAndAnExistingFileIsKept) {
  // The process id in the folder name keeps runs apart. The folder starts empty, so the install
  // has to write the keyboard defaults.
  const auto folder =
      std::filesystem::temp_directory_path() / ("ornix-joyinstall-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / kDefaultJoystickFile).string();
  ASSERT_FALSE(InstallDefaultJoystickFile(path));
  JoystickSettings read;
  ASSERT_FALSE(LoadJoystickFile(path, read, NumberFormat{}));
  EXPECT_EQ(read, KeyboardFlyingSettings());
  // Channel 6 is the default here, so no stick channel drives any element.
  EXPECT_EQ(read.OrnAxis, (std::array<uint8_t, 4>{6, 6, 6, 6})) << "every element from the keys";
  for (uint8_t key : read.AxisKeys) EXPECT_NE(key, 0) << "every direction has a key";
  for (int32_t key : read.BtnKeys) EXPECT_NE(key, 0) << "every action has a key";
  JoystickSettings shown = read;
  // Converting to the window's choices and back must lose nothing, or opening the window would
  // change the bindings.
  ChoiceToSettings(SettingsToChoice(read), shown);
  EXPECT_EQ(shown, read) << "the Joystick window shows every binding and rebuilds the same ones";
  EXPECT_NE(ReleaseItemFor(read.ReleaseTime), kNoSelection) << "a release delay the window's list has";
  MediaBindings video;
  // Checks the default video keys against the installed flight keys and expects no overlap.
  EXPECT_TRUE(TakeFlightKeys(video, read).empty()) << "the video keys' defaults fly nothing";

  JoystickSettings pilots;
  pilots.BtnKeys[kEmergency] = -3;
  // A file already written with a pilot's own emergency button must come through the second
  // install unchanged.
  ASSERT_FALSE(SaveJoystickFile(path, pilots));
  ASSERT_FALSE(InstallDefaultJoystickFile(path));
  ASSERT_FALSE(LoadJoystickFile(path, read, NumberFormat{}));
  EXPECT_EQ(read.BtnKeys[kEmergency], -3) << "the pilot's own file is never replaced";
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace ornix
