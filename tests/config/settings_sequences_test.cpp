// The flight and video settings rules: what each trackbar writes into the table, and the exact
// command sequences of OK with their gaps.
#include <gtest/gtest.h>

#include "config/flight_settings.h"
#include "config/video_settings.h"
#include "support/fake_clock.h"
#include "support/recording_sender.h"

namespace ornix {
namespace {

using testing::FakeClock;
using testing::RecordingSender;

// Passed to the flight script to show that its numbers use a dot whatever the locale.
const NumberFormat kComma{',', ':'};

TEST(FlightTrackbars, WriteTheTableInItsUnitsAndTheChosenSet) {
  ConfigTable table;
  // The bool picks the set written beside the current limit: true for outdoor, false for indoor.
  // Altitude position 301 is 3.01 m, or 3010 mm.
  FindFlightTrackbar("TIaltitude_max")->store(301, true, table);
  EXPECT_EQ(table.altitude_max, 3010);  // millimetres

  // Position 70 is 0.70 m/s, or 700 mm/s. With false, the outdoor limit stays zero.
  FindFlightTrackbar("TFcontrol_vz_max")->store(70, false, table);
  EXPECT_FLOAT_EQ(table.control_vz_max, 700);  // millimetres per second
  EXPECT_FLOAT_EQ(table.indoor_control_vz_max, 700);
  EXPECT_FLOAT_EQ(table.outdoor_control_vz_max, 0);

  FindFlightTrackbar("TFeuler_angle_max")->store(25, true, table);
  EXPECT_FLOAT_EQ(table.euler_angle_max, 0.25f);
  EXPECT_FLOAT_EQ(table.outdoor_euler_angle_max, 0.25f);
  EXPECT_FLOAT_EQ(table.indoor_euler_angle_max, 0);

  // Position 611 is 6.11, written to the current and indoor yaw.
  FindFlightTrackbar("TFcontrol_yaw")->store(611, false, table);
  EXPECT_FLOAT_EQ(table.control_yaw, 6.11f);
  EXPECT_FLOAT_EQ(table.indoor_control_yaw, 6.11f);
  // A name with no trackbar entry gives nullptr.
  EXPECT_EQ(FindFlightTrackbar("TFother"), nullptr);
}

TEST(ChooseFlightSet, TheThreeLimitsTakeTheChosenSet) {
  ConfigTable table;
  table.indoor_euler_angle_max = 0.2f;
  table.indoor_control_vz_max = 700;
  table.indoor_control_yaw = 1.5f;
  table.outdoor_euler_angle_max = 0.35f;
  table.outdoor_control_vz_max = 1500;
  table.outdoor_control_yaw = 3.5f;
  // Choosing a set sets the flag and copies that set's three limits into the current ones.
  ChooseFlightSet(true, table);
  EXPECT_TRUE(table.outdoor);
  EXPECT_FLOAT_EQ(table.euler_angle_max, 0.35f);
  EXPECT_FLOAT_EQ(table.control_vz_max, 1500);
  EXPECT_FLOAT_EQ(table.control_yaw, 3.5f);
  ChooseFlightSet(false, table);
  EXPECT_FALSE(table.outdoor);
  EXPECT_FLOAT_EQ(table.euler_angle_max, 0.2f);
  EXPECT_FLOAT_EQ(table.control_vz_max, 700);
  EXPECT_FLOAT_EQ(table.control_yaw, 1.5f);
}

struct SequenceTest : ::testing::Test {
  // The fake clock starts at 500, so every tick the sender records is measured from a fixed start.
  FakeClock clock{500};
  RecordingSender sender{&clock};
  CommandScriptRunner runner{clock, sender};
  int rereads = 0;
  uint32_t rereadTick = 0;

  std::function<void()> Reread() {
    return [this] {
      ++rereads;
      rereadTick = clock.TickCount();
    };
  }
  // Service returns the wait before the next step, or nothing once the script is done. Advancing
  // the clock by exactly that wait makes every gap exact.
  void RunToEnd(CommandScript script) {
    runner.Run(std::move(script));
    while (const auto next = runner.Service()) clock.Advance(*next);
  }
  // Each setting ("key","value") as the configuration sends of it and of its acknowledgement.
  static std::vector<std::string> AcknowledgedSettings(std::initializer_list<std::string_view> settings) {
    std::vector<std::string> sends;
    for (const std::string_view setting : settings)
      sends.insert(sends.end(), {"CONFIG: AT*CONFIG=#," + std::string(setting), "CONFIG: AT*CTRL=#,5,0"});
    return sends;
  }
  // Milliseconds from each command to the next.
  std::vector<uint32_t> Gaps() const {
    std::vector<uint32_t> gaps;
    for (size_t i = 1; i < sender.ticks.size(); ++i) gaps.push_back(sender.ticks[i] - sender.ticks[i - 1]);
    return gaps;
  }
};

TEST_F(SequenceTest, FlightOkSendsSevenSettingsEachAcknowledgedThenRereads) {
  ConfigTable table;
  table.outdoor = true;
  table.altitude_max = 3000;
  table.euler_angle_max = 0.25f;
  table.control_vz_max = 700;
  table.control_yaw = 1.75f;
  table.flight_without_shell = false;
  // The table values are sent as they stand: the speed with two decimals, the altitude and
  // control_level as whole numbers.
  RunToEnd(FlightSettingsScript(table, kComma, Reread()));  // "." whatever the locale

  EXPECT_EQ(sender.sent, AcknowledgedSettings(
                             {R"("control:outdoor","TRUE")", R"("control:altitude_max","3000")",
                              R"("control:euler_angle_max","0.25")", R"("control:control_vz_max","700.00")",
                              R"("control:control_yaw","1.75")", R"("control:control_level","0")",
                              R"("control:flight_without_shell","FALSE")"}));
  // 20 ms after each pair but control_level's; the re-read after the last pair's 20 ms.
  EXPECT_EQ(Gaps(), (std::vector<uint32_t>{0, 20, 0, 20, 0, 20, 0, 20, 0, 20, 0, 0, 0}));
  EXPECT_EQ(rereads, 1);
  // The re-read waits a further 20 ms after the last acknowledgement.
  EXPECT_EQ(rereadTick, sender.ticks.back() + 20);
}

TEST_F(SequenceTest, VideoOkSendsSixSettingsAndRereadsRightAfterTheLast) {
  ConfigTable table;
  table.max_bitrate = 4000;
  table.bitrate = 1000;
  table.video_codec = 133;  // not in the list: sent back as the table holds it
  table.bitrate_ctrl_mode = 2;
  table.codec_fps = 30;
  table.video_on_usb = true;
  RunToEnd(VideoSettingsScript(table, Reread()));

  EXPECT_EQ(sender.sent,
            AcknowledgedSettings({R"("video:max_bitrate","4000")", R"("video:bitrate","1000")",
                                  R"("video:video_codec","133")", R"("video:bitrate_ctrl_mode","2")",
                                  R"("video:codec_fps","30")", R"("video:video_on_usb","TRUE")"}));
  // 12 sends give 11 gaps with the flight script's 20 ms pattern, but nothing after the last one.
  EXPECT_EQ(Gaps(), (std::vector<uint32_t>{0, 20, 0, 20, 0, 20, 0, 20, 0, 20, 0}));
  EXPECT_EQ(rereads, 1);
  // The video script re-reads at the tick of its last send.
  EXPECT_EQ(rereadTick, sender.ticks.back());
}

TEST(VideoSettings, BitRatesSnapToStepsOf250HalvesToTheEvenStep) {
  // Bit rates snap to multiples of 250, with halves going to the even multiple: 1125 is 4.5 steps
  // and gives 1000, 1375 is 5.5 steps and gives 1500, and -125 is -0.5 steps and gives 0.
  const std::pair<double, int64_t> cases[] = {{1000, 1000}, {1100, 1000}, {1125, 1000}, {1375, 1500},
                                              {1126, 1250}, {0, 0},       {4000, 4000}, {-125, 0}};
  for (const auto& [bitrate, expected] : cases) EXPECT_EQ(SnapBitrate(bitrate), expected) << bitrate;
  // -2147483648 / 250 = -8589934.592, which rounds to -8589935 steps, or -2147483750. That is
  // below the int32 range, so the result is 64-bit.
  EXPECT_EQ(SnapBitrate(-2147483648.0), -2147483750);  // beyond 32 bits, without overflow
  // A position is divided by 100 and then snapped: 112499 is 1124.99 and gives 1000, while 112600
  // gives 1250.
  EXPECT_EQ(BitrateOfPosition(100000), 1000);
  EXPECT_EQ(BitrateOfPosition(112499), 1000);
  EXPECT_EQ(BitrateOfPosition(112600), 1250);
}

TEST(VideoSettings, ListsSelectByCodecNumberAndByModePosition) {
  ASSERT_EQ(VideoCodecs().size(), 5u);
  EXPECT_EQ(VideoCodecs()[0].caption, "MP4_360P");
  // Codecs are found by their number; 133 and 0 match no item.
  EXPECT_EQ(CodecIndexOf(128), 0);
  EXPECT_EQ(CodecIndexOf(131), 3);
  EXPECT_EQ(CodecIndexOf(132), 4);
  EXPECT_EQ(CodecIndexOf(133), std::nullopt);
  EXPECT_EQ(CodecIndexOf(0), std::nullopt);
  EXPECT_EQ(BitrateModeIndexOf(0), 0);
  EXPECT_EQ(BitrateModeIndexOf(2), 2);
  // Modes are found by list position, and a number past the end selects the last item.
  EXPECT_EQ(BitrateModeIndexOf(5), 2);  // beyond the list: the last item
  EXPECT_EQ(BitrateModes()[2].caption, "Bitrate");
}

}  // namespace
}  // namespace ornix
