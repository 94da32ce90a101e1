// The settings windows against the simulator: a dump fills them, OK sends the settings with their
// numbering, identifier lines, order and gaps, the re-read shows what the drone accepted, and a
// codec change restarts the video with the new codec decoded.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/caption_button.h"
#include "simulated_flight.h"
#include "support/fixtures.h"

namespace ornix {
namespace {

// A command line as the simulator traced it, with the microsecond its datagram arrived.
struct TracedLine {
  uint64_t us = 0;
  std::string line;
};

// The numbered lines the simulator received, in order (the unnumbered watchdog left out).
std::vector<TracedLine> ReceivedLines(const std::string& trace) {
  static const std::regex command(R"re("event":"command","line":"((?:[^"\\]|\\.)*)".*"arrived_us":(\d+))re");
  std::vector<TracedLine> lines;
  std::istringstream in(trace);
  for (std::string record; std::getline(in, record);) {
    std::smatch match;
    if (!std::regex_search(record, match, command)) continue;
    const std::string line = std::regex_replace(match[1].str(), std::regex(R"(\\(.))"), "$1");
    if (line.rfind("AT*COMWDG", 0) == 0) continue;
    lines.push_back({std::stoull(match[2].str()), line});
  }
  return lines;
}

// Where `expected` runs in `lines` without a break, its "#" numbered on from the identifier line
// it starts with; -1 when it does not.
long FindSequence(const std::vector<TracedLine>& lines, const std::vector<std::string>& expected) {
  for (size_t start = 0; start + expected.size() <= lines.size(); ++start) {
    unsigned number = 0;
    if (std::sscanf(lines[start].line.c_str(), "AT*CONFIG_IDS=%u,", &number) != 1) continue;
    bool all = true;
    for (size_t i = 0; all && i < expected.size(); ++i) {
      std::string want = expected[i];
      for (size_t at; (at = want.find('#')) != std::string::npos;)
        want.replace(at, 1, std::to_string(number + i));
      all = lines[start + i].line == want;
    }
    if (all) return static_cast<long>(start);
  }
  return -1;
}

// The configuration sends of one settings OK: identifier line and setting, identifier line and
// acknowledgement, for each setting.
std::vector<std::string> ConfigSends(const std::vector<std::string>& settings) {
  const std::string ids = R"(AT*CONFIG_IDS=#,"b2989bb7","c2119cb0","d7193eb9")";
  std::vector<std::string> lines;
  for (const std::string& setting : settings) {
    lines.insert(lines.end(), {ids, "AT*CONFIG=#," + setting, ids, "AT*CTRL=#,5,0"});
  }
  return lines;
}

// Each test flies a simulator of its own address that traces the commands it receives.
class SettingsWindowsSimTest : public testing::SimulatedFlightTest {
 protected:
  using SimulatedFlightTest::SimulatedFlightTest;

  void SetUp() override {
    sim::SimOptions options;
    options.traceFile = trace;
    ASSERT_NO_FATAL_FAILURE(Fly(options));
    flight = form->findChild<QWidget*>("FlightSetForm");
    video = form->findChild<QWidget*>("VideoSetForm");
    ASSERT_NE(flight, nullptr);
    ASSERT_NE(video, nullptr);
  }
  template <typename T>
  T* In(QWidget* window, const char* name) {
    T* child = window->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QString Memo() { return In<QPlainTextEdit>(flight, "Memo1")->toPlainText(); }
  bool WaitForMemo(const QString& line) {
    return QTest::qWaitFor([&] { return Memo().contains(line + "\n"); }, 10000);
  }
  // The video log's lines after the last restart of the video.
  std::string VideoLogSinceLastStart() {
    const std::string text = testing::ReadFile(log);
    const size_t start = text.rfind("T5555v : request to start video source filter");
    return start == std::string::npos ? std::string() : text.substr(start);
  }
  bool DecodedSinceLastStart() {
    static const std::regex decoded(R"(decoded=([1-9]\d*))");
    return std::regex_search(VideoLogSinceLastStart(), decoded);
  }

  const std::string trace = folder.filePath("sim-trace.jsonl").toStdString();
  QWidget* flight = nullptr;
  QWidget* video = nullptr;
};

struct SettingsOkTest : SettingsWindowsSimTest {
  SettingsOkTest() : SettingsWindowsSimTest("127.0.6.30") {}
};

TEST_F(SettingsOkTest, SendsTheSettingsTheRereadShowsThemAndANewCodecIsDecoded) {
  // The first dump fills both windows and enables their menu items.
  auto* settings1 = form->findChild<QAction*>("Settings1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return settings1->isEnabled(); }, 10000));
  ASSERT_TRUE(WaitForMemo("control:altitude_max = 3000"));
  EXPECT_EQ(In<QSlider>(flight, "TIaltitude_max")->value(), 300);
  EXPECT_EQ(In<QLabel>(flight, "LPosaltitude_max")->text(), "3");
  EXPECT_EQ(In<QLabel>(flight, "LPoscontrol_vz_max")->text(), "0.70");
  EXPECT_EQ(In<QComboBox>(video, "CmbCodec")->currentText(), "H264_360P");
  EXPECT_EQ(In<QSlider>(video, "TIbitrate")->value(), 100000);
  EXPECT_TRUE(form->findChild<QAction*>("CustomCMD1")->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return DecodedSinceLastStart(); }, 10000)) << VideoLogSinceLastStart();

  // The pilot raises the altitude limit to 5 m and the yaw speed to 3 rad/s, then OK.
  In<QSlider>(flight, "TIaltitude_max")->setValue(500);
  In<QSlider>(flight, "TFcontrol_yaw")->setValue(300);
  In<QPushButton>(flight, "SCButton1")->click();
  ASSERT_TRUE(WaitForMemo("control:altitude_max = 5000"));
  ASSERT_TRUE(WaitForMemo("control:control_yaw = 3.0000000e+00"));
  EXPECT_EQ(In<QLabel>(flight, "LPosaltitude_max")->text(), "5");
  EXPECT_EQ(In<QLabel>(flight, "LPoscontrol_yaw")->text(), "3.00");

  // The pilot switches to MPEG-4 at 2000, then OK: the drone takes the codec, the video restarts.
  In<QComboBox>(video, "CmbCodec")->setCurrentIndex(0);
  In<QSlider>(video, "TIbitrate")->setValue(200000);
  In<QPushButton>(video, "SCButton1")->click();
  ASSERT_TRUE(WaitForMemo("video:video_codec = 128"));
  ASSERT_TRUE(WaitForMemo("video:bitrate = 2000"));
  EXPECT_EQ(In<QComboBox>(video, "CmbCodec")->currentText(), "MP4_360P");
  EXPECT_EQ(In<QLabel>(video, "LPosbitrate")->text(), "2000");
  ASSERT_TRUE(QTest::qWaitFor([&] { return DecodedSinceLastStart(); }, 10000)) << VideoLogSinceLastStart();

  simulator->Stop();
  const std::string traced = testing::ReadFile(trace);
  EXPECT_NE(traced.find(R"("event":"encoder","codec":128)"), std::string::npos)
      << "the simulator streams MPEG-4";

  // Both sequences reached the drone whole, numbered without a gap, in order and accepted.
  const std::vector<TracedLine> lines = ReceivedLines(traced);
  const auto flightSends =
      ConfigSends({R"("control:outdoor","FALSE")", R"("control:altitude_max","5000")",
                   R"("control:euler_angle_max","0.21")", R"("control:control_vz_max","700.00")",
                   R"("control:control_yaw","3.00")", R"("control:control_level","0")",
                   R"("control:flight_without_shell","FALSE")"});
  const long flightAt = FindSequence(lines, flightSends);
  ASSERT_GE(flightAt, 0) << traced;
  const auto videoSends = ConfigSends({R"("video:max_bitrate","4000")", R"("video:bitrate","2000")",
                                       R"("video:video_codec","128")", R"("video:bitrate_ctrl_mode","0")",
                                       R"("video:codec_fps","30")", R"("video:video_on_usb","FALSE")"});
  const long videoAt = FindSequence(lines, videoSends);
  ASSERT_GT(videoAt, flightAt) << traced;
  EXPECT_EQ(traced.find(R"("applied":false)"), std::string::npos) << "every setting was accepted";

  // 20 ms after each pair of datagrams, except after control_level's and the video's last; the
  // program counts whole milliseconds, so a gap may be up to one short of 20 on a finer clock.
  const auto gapsAfterPairs = [&](long at, size_t pairs) {
    std::vector<uint64_t> gaps;
    for (size_t pair = 1; pair < pairs; ++pair) {
      const size_t next = static_cast<size_t>(at) + pair * 4;
      gaps.push_back(lines[next].us - lines[next - 1].us);
    }
    return gaps;
  };
  const std::vector<uint64_t> flightGaps = gapsAfterPairs(flightAt, 7);
  for (const size_t pair : {0, 1, 2, 3, 4}) EXPECT_GE(flightGaps[pair], 19000u) << "after pair " << pair + 1;
  EXPECT_LT(flightGaps[5], 19000u) << "no wait after control_level";
  for (const uint64_t gap : gapsAfterPairs(videoAt, 6)) EXPECT_GE(gap, 19000u);
  // Each identifier line travels with its command, in one datagram.
  EXPECT_EQ(lines[flightAt].us, lines[flightAt + 1].us);
}

struct UsbRecordingTest : SettingsWindowsSimTest {
  UsbRecordingTest() : SettingsWindowsSimTest("127.0.6.31") {}
};

TEST_F(UsbRecordingTest, RecordingThatTheDroneTookEnablesTheRecordButton) {
  ASSERT_TRUE(WaitForMemo("video:video_on_usb = FALSE"));
  auto* record = form->findChild<CaptionButton*>("BB6_");
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->isEnabled());

  In<QCheckBox>(video, "CUsb")->click();
  In<QPushButton>(video, "SCButton1")->click();
  ASSERT_TRUE(WaitForMemo("video:video_on_usb = TRUE"));
  ASSERT_TRUE(WaitForMemo("video:video_codec = 128")) << "recording needs the first codec";
  EXPECT_TRUE(record->isEnabled());
  EXPECT_FALSE(In<QComboBox>(video, "CmbCodec")->isEnabled());

  In<QCheckBox>(video, "CUsb")->click();
  In<QPushButton>(video, "SCButton1")->click();
  ASSERT_TRUE(WaitForMemo("video:video_on_usb = FALSE"));
  EXPECT_FALSE(record->isEnabled());
  EXPECT_EQ(record->FaceColor(), form->palette().color(QPalette::Button)) << "the window's button face";
  EXPECT_TRUE(In<QComboBox>(video, "CmbCodec")->isEnabled());
}

}  // namespace
}  // namespace ornix
