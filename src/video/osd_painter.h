#pragma once
// The flight-data panel over the live picture: the figures drawn in the panel's font into a bitmap
// of its own, handed to the video window at the panel's place and transparency. The Display window
// edits its settings; the main window draws the figures of each telemetry update while it is shown.

#include <QFont>
#include <QImage>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "video/osd.h"

namespace ornix {

class TVideoWindow;

class OsdPainter {
 public:
  // `controlEnabled` tells whether the control switch is on: the panel then shows the flight time.
  OsdPainter(TVideoWindow& videoWindow, std::function<bool()> controlEnabled);

  // Shown or not, font size, transparency and place, as the Display window's controls hold them.
  // Showing draws the panel at once with zero figures; the other settings take effect at the next
  // drawing.
  void Apply(const OsdSettings& settings);
  // The panel is on: the telemetry handler draws it while this holds.
  bool Visible() const { return settings_.show; }

  // Draws the panel with fresh flight data and hands it to the video window.
  void Draw(int heading, int altitude, int vx, int vy, int battery, int wifi, uint32_t elapsedMs);
  // Text shown after the battery from the next drawing on ("LOW BATTERY"); empty for none.
  void SetAlert(std::string_view alert) { alert_ = alert; }
  // Red text at the end of the third line ("REC 01:05", a snapshot's confirmation); empty for
  // none. Drawn at once with the last figures while the panel is shown.
  void SetStatus(std::string_view status);

  const OsdLayout& Layout() const { return layout_; }
  const QImage& Bitmap() const { return bitmap_; }

 private:
  // Font and panel size from the font size.
  void Prepare();
  void Show();
  void Hide();
  void Hand(const OsdRect& where, float alpha);

  TVideoWindow& videoWindow_;
  std::function<bool()> controlEnabled_;
  OsdSettings settings_;
  QFont font_;
  QImage bitmap_;
  OsdLayout layout_;
  // What the video window holds now. Telemetry comes 15 times a second, mostly with the same
  // figures: drawing them again would give the same pixels and cost a repaint of the picture.
  struct Handed {
    OsdLines lines;
    std::string status;
    OsdRect where;
    float alpha = 0;
    bool operator==(const Handed&) const = default;
  };
  std::optional<Handed> handed_;
  std::string alert_;
  std::string status_;
  struct Figures {
    int heading = 0, altitude = 0, vx = 0, vy = 0, battery = 0, wifi = 0;
    uint32_t elapsedMs = 0;
  };
  Figures lastFigures_;  // what the panel shows, drawn again when the status changes
};

}  // namespace ornix
