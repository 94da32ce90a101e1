// Recording and snapshots from the main window flying the simulator's replay of the captured
// stream: F8 saves the picture at its decoded size, F9 starts and stops a recording whose file
// plays every frame the recorder took with the flight figures shown as its subtitles, the panel
// and the title say what happens.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <regex>

#include "app/media_controls.h"
#include "link/flight_log.h"
#include "recorded_file.h"
#include "simulated_flight.h"
#include "support/fake_clock.h"
#include "support/fixtures.h"
#include "video/display_form.h"
#include "video/flight_subtitles.h"
#include "video/media_files.h"
#include "video/osd_painter.h"
#include "video/video_window.h"

namespace ornix {
namespace {

// Each test flies a simulator of its own address replaying the captured stream.
class MediaControlsSimTest : public testing::SimulatedFlightTest {
 protected:
  using SimulatedFlightTest::SimulatedFlightTest;

  void SetUp() override {
    qputenv("XDG_VIDEOS_DIR", folder.filePath("Videos").toUtf8());
    qputenv("XDG_PICTURES_DIR", folder.filePath("Pictures").toUtf8());
    vars.flightLogFolder = folder.filePath("flights").toStdString();
    sim::SimOptions options;
    options.videoFile = std::string(ORNIX_FIXTURES_DIR) + "/video-h264-517frames.pave";
    ASSERT_NO_FATAL_FAILURE(Fly(options));
    form->activateWindow();  // the menu's shortcuts belong to the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The picture controls come with the running video.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->findChild<QAction*>("Display1")->isEnabled(); }, 10000));
  }
  QStringList Files(const char* kind, const char* pattern) {
    return QDir(folder.filePath(kind) + "/ornix-flight").entryList({pattern}, QDir::Files);
  }
};

struct SnapshotSimTest : MediaControlsSimTest {
  SnapshotSimTest() : MediaControlsSimTest("127.0.13.1") {}
};
struct RecordingSimTest : MediaControlsSimTest {
  RecordingSimTest() : MediaControlsSimTest("127.0.13.2") {}
};

struct FullDiskSimTest : MediaControlsSimTest {
  FullDiskSimTest() : MediaControlsSimTest("127.0.13.3") {}
};

TEST_F(SnapshotSimTest, F8SavesThePictureAtItsDecodedSizeAndConfirmsIt) {
  QTest::keyClick(form.get(), Qt::Key_F8);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->windowTitle().contains("SNAPSHOT SAVED"); }, 10000));
  ASSERT_EQ(Files("Pictures", "*.png").size(), 1);
  const QString saved = folder.filePath("Pictures") + "/ornix-flight/" + Files("Pictures", "*.png").front();
  EXPECT_TRUE(std::regex_match(saved.toStdString(),
                               std::regex(R"(.*/ornix-flight_\d{4}(-\d\d){2}_\d\d(-\d\d){2}\.png)")));
  // The window shows it smaller; the file has the stream's own pixels.
  EXPECT_EQ(QImage(saved).size(), QSize(640, 360));
  // Another at once, most likely in the same second: a picture of its own, the first one kept.
  QTest::keyClick(form.get(), Qt::Key_F8);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Files("Pictures", "*.png").size() == 2; }, 10000));
  EXPECT_EQ(QImage(saved).size(), QSize(640, 360));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->windowTitle() == "Ornix PC flight"; }, 5000));
}

// The figures the flight log has for each telemetry update shown, as the panel rounds them (no
// flight time: control is off).
std::string FiguresOf(const FlightSample& s) {
  const auto round = [](double value) { return static_cast<int>(std::nearbyint(value)); };
  return FlightSubtitleText(round(s.heading), round(s.altitudeMm / 1000.0), round(s.vx / 100.0),
                            round(s.vy / 100.0), static_cast<int>(s.battery), std::nullopt, false);
}

// The recording's subtitles against the flight log: each entry is a telemetry update shown, from
// its time counted from the recording's first frame until the next, and each update shown while
// recording has its entry. The figures shown before the first frame start it.
void ExpectFiguresOfTheFlight(const std::string& path, const std::string& flight) {
  const size_t rec = flight.find(" REC " + path + "\n");
  ASSERT_NE(rec, std::string::npos);
  const size_t line = flight.rfind('\n', rec) + 1;
  const int64_t startMs = std::stoll(flight.substr(line, rec - line));
  const std::vector<FlightSample> samples = ReadFlightLog(flight).samples;
  const auto at = [&](const FlightSample& s) { return static_cast<int64_t>(s.ms) - startMs; };
  std::string error;
  const std::vector<testing::SubtitleRead> entries = testing::ReadSubtitles(path, &error);
  EXPECT_EQ(error, "");
  ASSERT_FALSE(entries.empty());
  // Each lasts until the next, as the telemetry came without a pause of a second.
  for (size_t i = 0; i + 1 < entries.size(); ++i)
    EXPECT_NEAR(static_cast<double>(entries[i].timeNs + entries[i].durationNs),
                static_cast<double>(entries[i + 1].timeNs), 1e6)
        << i;
  // Clocks read a few instructions apart, in milliseconds, on a busy machine; updates come 130 ms
  // apart.
  constexpr int64_t kToleranceMs = 25;
  const auto near = [](int64_t a, int64_t b) { return std::abs(a - b) <= kToleranceMs; };
  size_t matched = 0;
  for (const testing::SubtitleRead& entry : entries) {
    if (entry.timeNs == 0) continue;
    const int64_t ms = entry.timeNs / 1'000'000;
    const auto sample =
        std::find_if(samples.begin(), samples.end(), [&](auto& s) { return near(at(s), ms); });
    ASSERT_NE(sample, samples.end()) << "no telemetry at " << ms << " ms: " << entry.text;
    ASSERT_GT(sample->battery, 20u) << "a full battery: no warning";
    EXPECT_EQ(entry.text, FiguresOf(*sample)) << ms;
    ++matched;
  }
  EXPECT_GE(matched, 10u) << "two seconds of telemetry shown 7 times a second";
  const int64_t lastMs = entries.back().timeNs / 1'000'000;
  for (const FlightSample& s : samples) {
    if (at(s) < kToleranceMs || at(s) > lastMs) continue;
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [&](auto& e) { return near(e.timeNs / 1'000'000, at(s)); }))
        << "no entry for the telemetry at " << at(s) << " ms";
  }
}

TEST_F(RecordingSimTest, F9RecordsTheStreamUntilPressedAgainAndTheFileHoldsEveryFrameTakenAndTheFigures) {
  form->Display()->findChild<QAbstractButton*>("ChShowInd")->click();  // the panel on
  QTest::keyClick(form.get(), Qt::Key_F9);
  ASSERT_TRUE(form->Media()->Recording());
  EXPECT_TRUE(form->findChild<QAction*>("Record1")->isChecked());
  const std::string path = form->Media()->RecordingPath().toStdString();
  EXPECT_EQ(Files("Videos", "*.mkv").size(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->windowTitle() == "Ornix PC flight - REC 00:02"; }, 10000))
      << form->windowTitle().toStdString();
  // The panel carries the clock in red.
  const QImage panel = form->Panel().Bitmap();
  bool red = false;
  for (int y = 0; y < panel.height() && !red; ++y)
    for (int x = 0; x < panel.width() && !red; ++x) red = panel.pixelColor(x, y) == QColor(Qt::red);
  EXPECT_TRUE(red);

  QTest::keyClick(form.get(), Qt::Key_F9);
  EXPECT_FALSE(form->Media()->Recording());
  EXPECT_EQ(form->windowTitle(), "Ornix PC flight");
  QThreadPool::globalInstance()->waitForDone();  // the file is closed off the window thread
  std::smatch stopped;
  QFile logFile(QString::fromStdString(log));
  ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
  const std::string text = logFile.readAll().toStdString();
  ASSERT_TRUE(std::regex_search(text, stopped, std::regex(R"(recording stopped, (\d+) frames in (\S+))")))
      << text;
  EXPECT_EQ(stopped[2].str(), path);
  const uint64_t taken = std::stoull(stopped[1].str());
  EXPECT_GE(taken, 30u);  // two seconds of a 30 frames per second stream, give or take a key frame
  // The flight's log names the recording, so a replay of the flight shows its video.
  std::ifstream flightFile(flightLog->Path());
  const std::string flight{std::istreambuf_iterator<char>(flightFile), std::istreambuf_iterator<char>()};
  EXPECT_NE(flight.find(" REC " + path + "\n"), std::string::npos) << flight;
  const testing::PlayedFile played = testing::PlayFile(path);
  EXPECT_EQ(played.error, "");
  EXPECT_EQ(played.frames, taken);
  ExpectFiguresOfTheFlight(path, flight);
}

TEST_F(FullDiskSimTest, AFullDiskStopsTheRecordingWithAMessageAndThePictureGoesOn) {
  // The recording's file, whichever second it is named after, is a disk with no space left.
  const QString videos = folder.filePath("Videos") + "/ornix-flight";
  ASSERT_TRUE(QDir().mkpath(videos));
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now; t < now + 30; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    testing::FakeClock second;
    second.localTime = {
        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, {local.tm_hour, local.tm_min, local.tm_sec}};
    QFile::link("/dev/full", videos + "/" + QString::fromStdString(MediaFileNames(second, "mkv").Next()));
  }
  QTest::keyClick(form.get(), Qt::Key_F9);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Media()->Recording(); }, 10000));
  EXPECT_FALSE(form->findChild<QAction*>("Record1")->isChecked());
  EXPECT_EQ(form->windowTitle(), "Ornix PC flight");
  QMessageBox* message = nullptr;
  for (QMessageBox* box : form->findChildren<QMessageBox*>())
    if (box->isVisible()) message = box;
  ASSERT_NE(message, nullptr);
  EXPECT_FALSE(message->isModal());
  EXPECT_TRUE(message->text().contains("No space left")) << message->text().toStdString();
  EXPECT_TRUE(message->text().contains("The video goes on"));
  auto* picture = form->findChild<TVideoWindow*>("VideoWindow1");
  const uint64_t painted = picture->PaintedCount();
  EXPECT_TRUE(QTest::qWaitFor([&] { return picture->PaintedCount() > painted + 10; }, 5000));
}

}  // namespace
}  // namespace ornix
