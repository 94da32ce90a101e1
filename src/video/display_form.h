#pragma once
// The display settings window: the four picture adjustments and the flight-data panel (shown or
// not, font size, transparency, position), with the panel's drawing and its settings file.

#include <QDialog>
#include <QImage>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "video/osd.h"
#include "video/picture_adjust.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QSlider;
class QSpinBox;

namespace ornix {

class TVideoWindow;

class TDisplayForm : public QDialog {
  Q_OBJECT
 public:
  // `renderer` sets the picture adjustments of the running video; `videoWindow` shows the panel;
  // `controlEnabled` tells whether the control switch is on (the panel then shows the flight
  // time); `settingsPath` is "onscreendisp.ini" in the settings folder; `reportError` shows a
  // settings file error to the user.
  TDisplayForm(PictureAdjuster& renderer, TVideoWindow& videoWindow, std::function<bool()> controlEnabled,
               std::string settingsPath, std::function<void(const QString&)> reportError,
               QWidget* parent = nullptr);

  // Set up font and panel size from the font size.
  void PrepareOsd();
  // Redraw the panel with fresh flight data and hand it to the video window.
  void DrawOsd(int heading, int altitude, int vx, int vy, int battery, int wifi, uint32_t elapsedMs);
  // Text shown after the battery from the next drawing on ("LOW BATTERY"); empty for none.
  void SetOsdAlert(std::string_view alert) { osdAlert_ = alert; }
  // Red text at the end of the third line ("REC 01:05", a snapshot's confirmation); empty for
  // none. Drawn at once with the last figures while the panel is shown.
  void SetOsdStatus(std::string_view status);
  // Ranges and defaults of the four picture trackbars from the running renderer.
  void InitPictureControls();
  // The settings file. Load returns false after reporting a malformed number; Save returns false
  // after reporting a file that could not be written.
  bool LoadOsdSettings(const std::string& path);
  bool SaveOsdSettings(const std::string& path);

  // The panel is on: the telemetry handler redraws it while this is set.
  bool OsdVisible = false;

  const OsdLayout& Layout() const { return layout_; }
  const QImage& OsdBitmap() const { return osdBitmap_; }

  // Controls, by component name.
  QSlider* Brightness;
  QSlider* Contrast;
  QSlider* Hue;
  QSlider* Saturation;
  QGroupBox* SCGroupBox1;
  QCheckBox* ChShowInd;
  QSpinBox* EFontSize;
  QSlider* OnScrTransparency;
  QSlider* OnScrXOffset;
  QSlider* OnScrYOffset;
  QPushButton* SCButton1;  // "Reset"
  QPushButton* SCButton2;  // "OK"

 private:
  void FormCreate();
  void ChShowIndChange(bool checked);
  void EFontSizeChange();
  void PictureTrackbarChange(PictureAdjustment adjustment, int position);
  void ResetClick();
  void OkClick();
  QSlider* PictureTrackbar(PictureAdjustment adjustment) const;
  void HandOverlay(const OsdRect& where, float alpha);
  OsdSettings CurrentSettings() const;

  PictureAdjuster& renderer_;
  TVideoWindow& videoWindow_;
  std::function<bool()> controlEnabled_;
  std::string settingsPath_;
  std::function<void(const QString&)> reportError_;

  QFont osdFont_;
  QImage osdBitmap_;
  OsdLayout layout_;
  // What the video window holds now. Telemetry comes 15 times a second, mostly with the same
  // figures: drawing them again would give the same pixels and cost a repaint of the picture.
  struct HandedOsd {
    OsdLines Lines;
    std::string Status;
    OsdRect Where;
    float Alpha = 0;
    bool operator==(const HandedOsd&) const = default;
  };
  std::optional<HandedOsd> handed_;
  std::string osdAlert_;
  std::string osdStatus_;
  struct Figures {
    int heading = 0, altitude = 0, vx = 0, vy = 0, battery = 0, wifi = 0;
    uint32_t elapsedMs = 0;
  };
  Figures lastFigures_;  // what the panel shows, drawn again when the status changes
};

}  // namespace ornix
