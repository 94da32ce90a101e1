#include "app/flight_plot_form.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <fstream>

namespace ornix {
namespace {

class FlightPlotFormTest : public ::testing::Test {
 protected:
  void WriteLog(const std::vector<FlightSample>& samples) {
    std::ofstream out(path.toStdString());
    out << kFlightLogHeader << "\n";
    for (const FlightSample& s : samples) out << FormatFlightSample(s) << "\n0 CMD AT*FTRIM=5\n";
  }
  static FlightSample At(uint32_t ms, int32_t altitudeMm, uint32_t battery) {
    FlightSample s;
    s.ms = ms;
    s.altitudeMm = altitudeMm;
    s.battery = battery;
    return s;
  }
  // Pixels of about this colour (the curves are drawn smoothed).
  int PixelsOf(const QColor& color) {
    const QImage image = form.findChild<FlightPlot*>("FlightPlot")->grab().toImage();
    if (const char* keep = std::getenv("ORNIX_KEEP_PLOT")) image.save(keep);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        count += std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                     std::abs(c.blue() - color.blue()) <
                 30;
      }
    return count;
  }
  QString Caption() { return form.findChild<QLabel*>("LFile")->text(); }

  QTemporaryDir folder;
  QString path = folder.filePath("flight-20261212-101500.log");
  std::string current;
  TFlightPlotForm form{[this] { return current; }, nullptr};
};

TEST_F(FlightPlotFormTest, FollowsTheFlightInProgressAndDrawsItsCurves) {
  form.show();
  EXPECT_TRUE(Caption().startsWith("No flight yet")) << Caption().toStdString();

  current = path.toStdString();
  WriteLog({At(0, 0, 90), At(1000, 800, 89), At(2000, 1500, 88)});
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return form.findChild<FlightPlot*>("FlightPlot")->Samples().size() == 3; }, 3000))
      << "the flight is re-read while the window is open";
  EXPECT_EQ(Caption(), path);
  EXPECT_GT(PixelsOf(QColor(30, 110, 200)), 50) << "the altitude curve";
  EXPECT_GT(PixelsOf(QColor(40, 150, 60)), 50) << "the battery curve";

  WriteLog({At(0, 0, 90), At(1000, 800, 89), At(2000, 1500, 88), At(3000, 1600, 88)});
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return form.findChild<FlightPlot*>("FlightPlot")->Samples().size() == 4; }, 3000));
}

TEST_F(FlightPlotFormTest, ALogThatCannotBeReadSaysWhy) {
  form.show();
  EXPECT_FALSE(form.ShowLog(folder.filePath("missing.log")));
  EXPECT_TRUE(Caption().startsWith("Cannot read ")) << Caption().toStdString();
  EXPECT_TRUE(form.findChild<FlightPlot*>("FlightPlot")->Samples().empty());
}

}  // namespace
}  // namespace ornix
