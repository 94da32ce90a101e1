#pragma once
// The display settings window: the four picture adjustments and the flight-data panel's settings
// (shown or not, font size, transparency, position) with their file. The panel itself is drawn by
// the `OsdPainter` the window sets.

#include <QDialog>
#include <functional>
#include <string>

#include "video/osd.h"
#include "video/picture_adjust.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QSlider;
class QSpinBox;

namespace ornix {

class OsdPainter;

class TDisplayForm : public QDialog {
  Q_OBJECT
 public:
  // `renderer` sets the picture adjustments of the running video; `panel` draws the flight-data
  // panel with the settings shown here; `settingsPath` is "onscreendisp.ini" in the settings folder;
  // `reportError` shows a settings file error to the user.
  TDisplayForm(PictureAdjuster& renderer, OsdPainter& panel, std::string settingsPath,
               std::function<void(const QString&)> reportError, QWidget* parent = nullptr);

  // Ranges and defaults of the four picture trackbars from the running renderer.
  void InitPictureControls();
  // The settings file. Load returns false after reporting a malformed number; Save returns false
  // after reporting a file that could not be written.
  bool LoadOsdSettings(const std::string& path);
  bool SaveOsdSettings(const std::string& path);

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
  // Any of the panel's controls changed: the panel takes them all.
  void PanelSettingsChange();
  void PictureTrackbarChange(PictureAdjustment adjustment, int position);
  void ResetClick();
  void OkClick();
  QSlider* PictureTrackbar(PictureAdjustment adjustment) const;
  OsdSettings CurrentSettings() const;

  PictureAdjuster& renderer_;
  OsdPainter& panel_;
  std::string settingsPath_;
  std::function<void(const QString&)> reportError_;
};

}  // namespace ornix
