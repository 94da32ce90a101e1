/*
 * Draws a flight's telemetry as three stacked charts, and runs the window that chooses which
 * flight log feeds them. A static table gives each chart its series, colours and a function that
 * pulls one value out of a sample. DrawChart scales each chart vertically to its samples and
 * horizontally to the last sample's time. The form starts by following the flight in progress: it
 * rereads the whole log from disk when shown, then appends each sample the flight log reports and
 * repaints at most once a second. Opening any other log stops the following, and export writes
 * whatever samples the plot holds.
 */
#include "app/flight_plot_form.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPolygonF>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "base/atomic_file.h"
#include "link/flight_log_csv.h"

namespace ornix {
namespace {

// The delay from the first new sample to the repaint that draws it.
constexpr int kRepaintMs = 1000;

// One curve: its legend name, pen colour and the function that turns a sample into the plotted
// value.
struct Series {
  const char* name;
  QColor color;
  double (*value)(const FlightSample&);
};

struct Chart {
  const char* title;
  std::vector<Series> series;
};

// Built once on first use. Charts are stacked top to bottom in this order, and the millimetre
// fields are divided by 1000 to plot in metres.
const std::vector<Chart>& Charts() {
  static const std::vector<Chart> charts = {
      {"Altitude (m)",
       {{"altitude", QColor(30, 110, 200), [](const FlightSample& s) { return s.altitudeMm / 1000.0; }}}},
      {"Battery (%)",
       {{"battery", QColor(40, 150, 60), [](const FlightSample& s) { return double(s.battery); }}}},
      {"Speed (m/s)",
       {{"Vx", QColor(220, 110, 20), [](const FlightSample& s) { return s.vx / 1000.0; }},
        {"Vy", QColor(150, 60, 170), [](const FlightSample& s) { return s.vy / 1000.0; }}}},
  };
  return charts;
}

// A round step for about five grid lines over `span`.
double GridStep(double span) {
  // Example: a span of 37 gives raw 7.4 and magnitude 1; 1, 2 and 5 are all below 7.4, so the step
  // is 10. A span of 120 gives raw 24 and magnitude 10; 10 and 20 fall short, so the step is 50.
  const double raw = span / 5;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (double factor : {1.0, 2.0, 5.0})
    if (raw <= factor * magnitude) return factor * magnitude;
  return 10 * magnitude;
}

void DrawChart(QPainter& painter, const QRect& area, const Chart& chart,
               const std::vector<FlightSample>& samples, double seconds) {
  // The range starts at 0, so zero is always on the axis: a battery that stays at 80 plots from 0
  // to 80.
  double low = 0, high = 0;
  for (const Series& series : chart.series)
    for (const FlightSample& s : samples) {
      low = std::min(low, series.value(s));
      high = std::max(high, series.value(s));
    }
  // A flat range, such as all samples at zero, is widened to a span of 1 so the y mapping never
  // divides by zero.
  if (high - low < 1e-6) high = low + 1;
  const QFontMetrics metrics(painter.font());
  // The left margin leaves room for a value label as wide as "-0000.0", the top for the title, and
  // the bottom for the time labels.
  const QRect plot = area.adjusted(metrics.horizontalAdvance("-0000.0") + 8, metrics.height() + 4, -10,
                                   -metrics.height() - 4);
  // Time runs from 0 at the plot's left edge to `seconds` at its right edge. Values run from low
  // at the bottom to high at the top.
  const auto x = [&](double t) { return plot.left() + t / seconds * plot.width(); };
  const auto y = [&](double v) { return plot.bottom() - (v - low) / (high - low) * plot.height(); };

  painter.setPen(Qt::black);
  painter.drawText(area.left() + 4, area.top() + metrics.ascent(), chart.title);
  const double step = GridStep(high - low);
  // Grid lines start at the first multiple of step at or above low. The step/1000 slack keeps the
  // last line when the floating-point sum lands just above high; with low 0, high 10.3 and step 5
  // the lines fall at 0, 5 and 10.
  for (double v = std::ceil(low / step) * step; v <= high + step / 1000; v += step) {
    painter.setPen(QColor(225, 225, 225));
    painter.drawLine(QPointF(plot.left(), y(v)), QPointF(plot.right(), y(v)));
    painter.setPen(Qt::darkGray);
    painter.drawText(
        QRectF(area.left(), y(v) - metrics.height() / 2.0, plot.left() - area.left() - 6, metrics.height()),
        Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'g', 4));
  }
  const double timeStep = GridStep(seconds);
  // Time labels start at 0 and step in round amounts up to the right edge, with the same slack.
  for (double t = 0; t <= seconds + timeStep / 1000; t += timeStep)
    painter.drawText(QRectF(x(t) - 30, plot.bottom() + 2, 60, metrics.height()), Qt::AlignHCenter,
                     QString::number(t, 'g', 4) + " s");
  painter.setPen(Qt::gray);
  painter.drawRect(plot);

  int legend = area.right() - 10;
  // Series are walked in reverse, so the first series is drawn last, on top. The legend grows
  // leftwards from the right edge, which makes it read left to right in table order.
  for (auto series = chart.series.rbegin(); series != chart.series.rend(); ++series) {
    QPolygonF curve;
    for (const FlightSample& s : samples) curve << QPointF(x(s.ms / 1000.0), y(series->value(s)));
    painter.setPen(QPen(series->color, 2));
    painter.drawPolyline(curve);
    // A chart with a single series relies on its title and draws no legend.
    if (chart.series.size() > 1) {
      legend -= metrics.horizontalAdvance(series->name) + 12;
      painter.drawText(legend, area.top() + metrics.ascent(), series->name);
    }
  }
}

}  // namespace

FlightPlot::FlightPlot(QWidget* parent) : QWidget(parent) {
  setObjectName("FlightPlot");
  setMinimumSize(480, 420);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
}

void FlightPlot::SetSamples(std::vector<FlightSample> samples) {
  samples_ = std::move(samples);
  update();
}

void FlightPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (samples_.empty()) {
    painter.drawText(rect(), Qt::AlignCenter, "No telemetry in this flight yet");
    return;
  }
  // The time axis ends at the last sample's time and is never shorter than one second, which also
  // keeps x() from dividing by zero.
  const double seconds = std::max(1.0, samples_.back().ms / 1000.0);
  // Each chart gets an equal share of the height, rounded down by integer division.
  const int height = this->height() / static_cast<int>(Charts().size());
  for (size_t i = 0; i < Charts().size(); ++i)
    DrawChart(painter, QRect(0, static_cast<int>(i) * height, width(), height), Charts()[i], samples_,
              seconds);
}

TFlightPlotForm::TFlightPlotForm(FlightLog& flight, QWidget* parent) : QDialog(parent), flight_(flight) {
  setObjectName("FlightPlotForm");
  setWindowTitle("Flight Plot");
  LFile = new QLabel(this);
  LFile->setObjectName("LFile");
  LFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* BOpen = new QPushButton("Open...", this);
  BOpen->setObjectName("BOpen");
  auto* BExport = new QPushButton("Export CSV...", this);
  BExport->setObjectName("BExport");
  Plot = new FlightPlot(this);
  auto* top = new QHBoxLayout;
  top->addWidget(LFile, 1);
  top->addWidget(BOpen);
  top->addWidget(BExport);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Plot, 1);
  RepaintTimer = new QTimer(this);
  // Single-shot, so a burst of samples within a second produces one repaint.
  RepaintTimer->setSingleShot(true);
  RepaintTimer->setInterval(kRepaintMs);
  connect(RepaintTimer, &QTimer::timeout, Plot, qOverload<>(&QWidget::update));
  // The log may outlive the window, and the window the log.
  flight_.Follow([window = QPointer(this)](const FlightSample& sample) {
    // The QPointer turns into null once the window is deleted, so a later sample is dropped
    // instead of reaching a dead window.
    if (window) window->SampleWritten(sample);
  });
  connect(BOpen, &QPushButton::clicked, this, &TFlightPlotForm::BOpenClick);
  connect(BExport, &QPushButton::clicked, this, &TFlightPlotForm::BExportClick);
}

void TFlightPlotForm::showEvent(QShowEvent* event) {
  // Samples that arrive while the window is hidden are ignored, so the log is reread from disk
  // each time the window opens.
  if (following_) FollowFlight();  // what was written while the window was closed
  QDialog::showEvent(event);
}

void TFlightPlotForm::FollowFlight() {
  // Shows the flight log's current path, which stays empty until that log exists.
  shown_ = QString::fromStdString(flight_.Path());
  Reload();
}

void TFlightPlotForm::SampleWritten(const FlightSample& sample) {
  // The window is fed only while it shows the flight in progress and is on screen.
  if (!following_ || !isVisible()) return;
  if (shown_.isEmpty()) {  // the flight's first sample: its log now exists
    FollowFlight();
    return;
  }
  Plot->AddSample(sample);
  // The timer is started only when idle, so samples from the next second join the pending repaint.
  if (!RepaintTimer->isActive()) RepaintTimer->start();
}

void TFlightPlotForm::BOpenClick() {
  // The file dialog opens in the folder of the log on display, or in its default place when none
  // is shown.
  const QString folder = shown_.isEmpty() ? QString() : QFileInfo(shown_).absolutePath();
  const QString path =
      QFileDialog::getOpenFileName(this, "Flight log", folder, "flight log (*.log);;all files (*)");
  if (!path.isEmpty()) ShowLog(path);
}

void TFlightPlotForm::BExportClick() {
  const QFileInfo log(shown_);
  // Suggests the shown log's base name with a .csv extension in the same folder.
  const QString suggested =
      shown_.isEmpty() ? QString() : log.dir().filePath(log.completeBaseName() + ".csv");
  const QString path =
      QFileDialog::getSaveFileName(this, "Export flight data", suggested, "CSV (*.csv);;all files (*)");
  std::string error;
  // A cancelled dialog returns an empty path and exports nothing. Only a failed write shows the
  // warning.
  if (!path.isEmpty() && !ExportCsv(path, &error))
    QMessageBox::warning(this, "Export flight data", QString::fromStdString(error));
}

bool TFlightPlotForm::ExportCsv(const QString& path, std::string* error) {
  return WriteFileAtomically(path.toStdString(), FlightSamplesCsv(Plot->Samples()), error);
}

bool TFlightPlotForm::ShowLog(const QString& path) {
  // Following resumes only when the chosen path is the flight's own path, compared as exact
  // strings.
  following_ = path.toStdString() == flight_.Path();
  shown_ = path;
  Reload();
  // True when samples were read or the file exists.
  return !Plot->Samples().empty() || QFile::exists(path);
}

void TFlightPlotForm::Reload() {
  // An empty path means the flight log does not exist yet: the plot is cleared and SampleWritten
  // reloads on the flight's first sample.
  if (shown_.isEmpty()) {  // its first sample will show the flight
    LFile->setText("No flight yet: the log starts when a drone answers.");
    Plot->SetSamples({});
    return;
  }
  QFile file(shown_);
  // A file that cannot be opened clears the plot and puts the reason in the label.
  if (!file.open(QIODevice::ReadOnly)) {
    LFile->setText(QString("Cannot read %1: %2").arg(shown_, file.errorString()));
    Plot->SetSamples({});
    return;
  }
  const QByteArray text = file.readAll();
  LFile->setText(shown_);
  // The whole file is parsed at once, and only its samples are kept.
  Plot->SetSamples(
      ReadFlightLog(std::string_view(text.constData(), static_cast<size_t>(text.size()))).samples);
}

}  // namespace ornix
