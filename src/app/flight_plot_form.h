#pragma once
// The Flight Plot window: altitude, battery and the two horizontal speeds of a flight over its
// time, drawn from a flight log. It follows the flight in progress (read once when shown, then fed
// each sample as the flight log writes it), or shows a log the pilot opens, and exports the flight
// shown as CSV.

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "link/flight_log.h"

class QLabel;
class QTimer;

namespace ornix {

// The three stacked charts.
class FlightPlot : public QWidget {
 public:
  explicit FlightPlot(QWidget* parent);
  void SetSamples(std::vector<FlightSample> samples);
  // Drawn at the next repaint.
  void AddSample(const FlightSample& sample) { samples_.push_back(sample); }
  const std::vector<FlightSample>& Samples() const { return samples_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<FlightSample> samples_;
};

class TFlightPlotForm : public QDialog {
  Q_OBJECT
 public:
  // `flight` writes the log of the flight in progress; the window follows it.
  TFlightPlotForm(FlightLog& flight, QWidget* parent);

  // Shows the log in `path`; false (and a message in the window) when it cannot be read.
  bool ShowLog(const QString& path);

  void BOpenClick();
  // Asks where to save the flight shown as CSV, then exports it there.
  void BExportClick();
  // Writes the flight shown to `path` as CSV (link/flight_log_csv.h), atomically; false with the
  // reason in `error` when it cannot.
  bool ExportCsv(const QString& path, std::string* error = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FollowFlight();
  void Reload();
  void SampleWritten(const FlightSample& sample);

  FlightLog& flight_;
  QString shown_;          // the log on display
  bool following_ = true;  // the flight in progress
  QLabel* LFile;
  FlightPlot* Plot;
  QTimer* RepaintTimer;  // samples of the flight in progress are drawn once a second
};

}  // namespace ornix
