#include "app/flight_plot_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "link/flight_log_csv.h"
#include "link/flight_log_file.h"
#include "support/fixtures.h"

namespace ornix {
namespace {

class FlightPlotFormTest : public ::testing::Test {
 protected:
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
  SystemClock clock;
  FlightLogFile flight{clock, folder.path().toStdString()};
  TFlightPlotForm form{flight, nullptr};
};

// The flight in progress: read once when the window opens, then each sample the log writes is
// drawn without the file being read again.
TEST_F(FlightPlotFormTest, FollowsTheFlightInProgressAndDrawsItsCurves) {
  FlightPlot* plot = form.findChild<FlightPlot*>("FlightPlot");
  form.show();
  EXPECT_TRUE(Caption().startsWith("No flight yet")) << Caption().toStdString();

  NavdataState state;
  const auto fly = [&](uint32_t now, uint8_t altitude, uint8_t battery) {
    state.demo.bytes[4] = battery;
    state.demo.bytes[21] = altitude;  // 256 mm steps
    flight.Telemetry(now, state);
  };
  flight.Begin(5000);
  fly(5000, 0, 90);
  EXPECT_EQ(Caption().toStdString(), flight.Path()) << "the first sample shows the flight";
  fly(6000, 3, 89);
  fly(7000, 6, 88);
  ASSERT_EQ(plot->Samples().size(), 3u);
  EXPECT_EQ(plot->Samples().back().ms, 2000u);
  QTest::qWait(1200);  // one repaint
  EXPECT_GT(PixelsOf(QColor(30, 110, 200)), 50) << "the altitude curve";
  EXPECT_GT(PixelsOf(QColor(40, 150, 60)), 50) << "the battery curve";

  std::ofstream(flight.Path(), std::ios::trunc).flush();  // the file is not read again
  fly(8000, 7, 88);
  EXPECT_EQ(plot->Samples().size(), 4u);

  form.hide();  // closed, it follows nothing; opened again, it reads what was written meanwhile
  fly(9000, 8, 87);
  EXPECT_EQ(plot->Samples().size(), 4u);
  form.show();
  EXPECT_EQ(plot->Samples().size(), 1u) << "the file holds the one line written after it was emptied";
}

TEST_F(FlightPlotFormTest, ALogThatCannotBeReadSaysWhy) {
  form.show();
  EXPECT_FALSE(form.ShowLog(folder.filePath("missing.log")));
  EXPECT_TRUE(Caption().startsWith("Cannot read ")) << Caption().toStdString();
  EXPECT_TRUE(form.findChild<FlightPlot*>("FlightPlot")->Samples().empty());
}

// Export CSV, the file chosen in the save dialog the button opens: the flight shown, a log
// written by the program's own writer, in the rows it holds.
TEST_F(FlightPlotFormTest, ExportCsvSavesTheFlightShownWhereThePilotChooses) {
  QString logPath;
  {
    FlightLogFile writer(clock, folder.path().toStdString());
    writer.Begin(5000);
    NavdataState state;
    for (uint32_t i = 0; i < 5; ++i) {
      state.navState = 0x0f8004f4 | (i % 2);
      state.demo.bytes[4] = static_cast<uint8_t>(90 - i);  // battery
      writer.Telemetry(5000 + 100 * i, state);
      writer.Command(5000 + 100 * i + 30, "AT*COMWDG=1");
    }
    logPath = QString::fromStdString(writer.Path());
  }
  form.show();
  ASSERT_TRUE(form.ShowLog(logPath));
  ASSERT_EQ(form.findChild<FlightPlot*>("FlightPlot")->Samples().size(), 5u);

  const QString csv = folder.filePath("exported.csv");
  QString suggested;
  QTimer answer;
  answer.setInterval(10);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (!name || !dialog->isVisible()) return;
    answer.stop();
    suggested = dialog->selectedFiles().value(0);
    // Typed into the name field, as the pilot does: selecting the file instead can be undone by
    // the dialog as it settles after opening.
    name->setText(csv);
    static_cast<QDialog*>(dialog)->accept();  // as the Save button does
  });
  answer.start();
  QTest::mouseClick(form.findChild<QPushButton*>("BExport"), Qt::LeftButton);

  EXPECT_EQ(QFileInfo(suggested).fileName(), QFileInfo(logPath).completeBaseName() + ".csv")
      << suggested.toStdString();
  const std::string exported = testing::ReadFile(csv.toStdString());
  EXPECT_EQ(exported, FlightSamplesCsv(ReadFlightLog(testing::ReadFile(logPath.toStdString())).samples));
  EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 6) << exported;
  EXPECT_NE(exported.find("\n400,0x0f8004f4,86,0.000,"), std::string::npos) << exported;
}

// A folder of that name stands where the file would go: nothing is written, nothing is left behind.
TEST_F(FlightPlotFormTest, AnExportThatCannotBeWrittenSaysWhyAndLeavesNothingBehind) {
  ASSERT_TRUE(QDir(folder.path()).mkdir("taken.csv"));
  std::string error;
  EXPECT_FALSE(form.ExportCsv(folder.filePath("taken.csv"), &error));
  EXPECT_NE(error.find("taken.csv"), std::string::npos) << error;
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"taken.csv"});
}

}  // namespace
}  // namespace ornix
