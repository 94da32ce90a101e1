#pragma once
// The video settings window: codec, bit-rate control mode, frame rate, the two bit rates and
// recording on the drone's USB storage, OK to send them.

#include <QWidget>
#include <functional>

#include "base/number_format.h"
#include "config/config_table.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSlider;
class QSpinBox;

namespace ornix {

class CommandScriptRunner;

class TVideoSetForm : public QWidget {
  Q_OBJECT
 public:
  // `requestConfigDump` is the flight settings window's refresh; `enableRecordButton` enables or
  // disables the main window's record button.
  TVideoSetForm(ConfigTable& table, const NumberFormat& format, CommandScriptRunner& scripts,
                std::function<void()> requestConfigDump, std::function<void(bool)> enableRecordButton,
                QWidget* parent = nullptr);

  // The load step: both trackbars, then the refresh steps in their order. Lists, the spin field
  // and the trackbars run their change rules when they move; the check box only takes its state.
  void ShowVideoSettings();

  // `maximum`, `minimum` and `position` in bit-rate units.
  void SetBitrateTrackbar(const QString& name, float maximum, float minimum, float position);
  void ShowUsbRecord();
  void ShowCodec();
  void ShowBitrateMode();
  void ShowFps();

  // Handlers, named after their controls.
  void TImax_bitrateChange();
  void TIbitrateChange();
  void CmbCodecChange();
  void CmbVidModeChange();
  void EfpsChange();
  void CUsbClick();
  void CUsbChange();
  void OkClick();
  void CancelClick();

 private:
  void ShowBitrate(QSlider* trackbar, int32_t& field);

  ConfigTable& table_;
  const NumberFormat format_;
  CommandScriptRunner& scripts_;
  std::function<void()> requestConfigDump_;
  std::function<void(bool)> enableRecordButton_;

  QComboBox* CmbCodec;
  QComboBox* CmbVidMode;
  QSpinBox* Efps;
  QCheckBox* CUsb;
  QSlider* TImax_bitrate;
  QSlider* TIbitrate;
  QPushButton* SCButton1;
  QPushButton* SCButton2;
};

}  // namespace ornix
