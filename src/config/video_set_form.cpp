/*
 * Builds the video settings window, fills its controls from the shared ConfigTable, and sends that
 * table to the drone. ShowVideoSettings pushes the table into the controls. Change handlers write
 * each control back into the table, and most of them also run when the code itself moves a control
 * during loading, so the table can be rewritten with snapped or clamped values. Only the USB check
 * box's handlers are tied to `clicked`, which programmatic setChecked does not emit. OK runs the
 * video script with `requestConfigDump_` as its final action.
 */
#include "config/video_set_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "config/command_script.h"
#include "config/settings_window.h"
#include "config/trackbar_scale.h"
#include "config/video_settings.h"

namespace ornix {
namespace {

// Example: the "H264_720P" item keeps "131", which CmbCodecChange turns back into 131.
void AddChoices(QComboBox& list, std::span<const VideoChoice> choices) {
  // Each item keeps its value as text, as the drone's numbers are read back from it.
  for (const VideoChoice& choice : choices)
    list.addItem(QString::fromUtf8(choice.caption.data(), static_cast<int>(choice.caption.size())),
                 QString::number(choice.value));
}

}  // namespace

TVideoSetForm::TVideoSetForm(ConfigTable& table, const NumberFormat& format, CommandScriptRunner& scripts,
                             std::function<void()> requestConfigDump,
                             std::function<void(bool)> enableRecordButton, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      table_(table),
      format_(format),
      scripts_(scripts),
      requestConfigDump_(std::move(requestConfigDump)),
      enableRecordButton_(std::move(enableRecordButton)) {
  setObjectName("VideoSetForm");
  setWindowTitle("Video Settings");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);

  auto* fields = new QFormLayout;
  CmbCodec = new QComboBox(this);
  CmbCodec->setObjectName("CmbCodec");
  AddChoices(*CmbCodec, VideoCodecs());
  CmbVidMode = new QComboBox(this);
  CmbVidMode->setObjectName("CmbVidMode");
  AddChoices(*CmbVidMode, BitrateModes());
  Efps = new QSpinBox(this);
  Efps->setObjectName("Efps");
  Efps->setRange(kMinFps, kMaxFps);
  // Starts at the lowest frame rate until ShowFps sets the table's value.
  Efps->setValue(kMinFps);
  fields->addRow("Codec", CmbCodec);
  fields->addRow("Mode", CmbVidMode);
  fields->addRow("Frames/s", Efps);
  column->addLayout(fields);

  CUsb = NamedControl<QCheckBox>("CUsb", "Record on USB", this);
  column->addWidget(CUsb);

  // Before the first dump both trackbars have the range 0 to 0.
  TImax_bitrate = AddTrackbarGroup(*this, "Max Bitrate", "TImax_bitrate", "50");
  TIbitrate = AddTrackbarGroup(*this, "Bitrate", "TIbitrate", "50");
  // A 0 to 0 range keeps both positions at 0 until SetBitrateTrackbar sets the real range.
  for (QSlider* trackbar : {TImax_bitrate, TIbitrate}) trackbar->setRange(0, 0);

  auto* buttons = new QHBoxLayout;
  SCButton1 = NamedControl<QPushButton>("SCButton1", "OK", this);
  SCButton2 = NamedControl<QPushButton>("SCButton2", "Cancel", this);
  buttons->addWidget(SCButton1);
  buttons->addWidget(SCButton2);
  column->addLayout(buttons);
  setFixedWidth(260);

  connect(TImax_bitrate, &QSlider::valueChanged, this, &TVideoSetForm::TImax_bitrateChange);
  connect(TIbitrate, &QSlider::valueChanged, this, &TVideoSetForm::TIbitrateChange);
  // currentIndexChanged is also emitted by setCurrentIndex, so ShowCodec and ShowUsbRecord write
  // the table through this handler.
  connect(CmbCodec, &QComboBox::currentIndexChanged, this, &TVideoSetForm::CmbCodecChange);
  connect(CmbVidMode, &QComboBox::currentIndexChanged, this, &TVideoSetForm::CmbVidModeChange);
  connect(Efps, &QSpinBox::valueChanged, this, &TVideoSetForm::EfpsChange);
  // `clicked` comes only from the pilot, so ShowUsbRecord repeats CUsbChange's codec rule itself.
  connect(CUsb, &QCheckBox::clicked, this, [this] {
    CUsbClick();
    CUsbChange();
  });
  connect(SCButton1, &QPushButton::clicked, this, &TVideoSetForm::OkClick);
  connect(SCButton2, &QPushButton::clicked, this, &TVideoSetForm::CancelClick);
}

void TVideoSetForm::ShowVideoSettings() {
  // Both trackbars share the same range, from kMinBitrate to kMaxBitrate.
  SetBitrateTrackbar("TImax_bitrate", kMaxBitrate, kMinBitrate, static_cast<float>(table_.max_bitrate));
  SetBitrateTrackbar("TIbitrate", kMaxBitrate, kMinBitrate, static_cast<float>(table_.bitrate));
  // ShowUsbRecord runs before ShowCodec; an index change that it makes runs CmbCodecChange, which
  // writes the table's codec before ShowCodec reads it.
  ShowUsbRecord();
  ShowCodec();
  ShowBitrateMode();
  ShowFps();
}

void TVideoSetForm::SetBitrateTrackbar(const QString& name, float maximum, float minimum, float position) {
  auto* trackbar = findChild<QSlider*>(name);
  if (!trackbar) return;
  // The position and the labels use the bit rate snapped to a multiple of kBitrateStep.
  const auto snapped = static_cast<float>(SnapBitrate(position));
  ApplyTrackbarSetting(*trackbar, TrackbarSettingFor(maximum, minimum, snapped, kBitrateTicks));
  // setValue inside ApplyTrackbarSetting has already run the change handler, which wrote LPos with
  // QString::number; these labels are written after it, in the local format with no decimals for a
  // "TI" name.
  ShowTrackbarLabels(*this, name.toStdString(), minimum, snapped, maximum, format_);
}

void TVideoSetForm::ShowUsbRecord() {
  CUsb->setChecked(table_.video_on_usb);
  if (CUsb->isChecked()) CmbCodec->setCurrentIndex(0);  // recording needs the first codec
  CmbCodec->setEnabled(!CUsb->isChecked());
  // Also enables or disables the main window's record button, which a click on CUsb does not do.
  enableRecordButton_(CUsb->isChecked());
}

void TVideoSetForm::ShowCodec() {
  // A codec that is not in the list leaves the current selection.
  if (const auto index = CodecIndexOf(table_.video_codec)) CmbCodec->setCurrentIndex(*index);
}

void TVideoSetForm::ShowBitrateMode() {
  CmbVidMode->setCurrentIndex(BitrateModeIndexOf(table_.bitrate_ctrl_mode));
}

void TVideoSetForm::ShowFps() { Efps->setValue(table_.codec_fps); }

void TVideoSetForm::ShowBitrate(QSlider* trackbar, int32_t& field) {
  // Example: position 100000 is divided back by 100 to 1000, then snapped to a multiple of
  // kBitrateStep and written into the table's field.
  field = BitrateOfPosition(trackbar->value());
  if (QLabel* label = TrackbarLabelOf(*this, "LPos", trackbar->objectName().toStdString()))
    label->setText(QString::number(field));
}

void TVideoSetForm::TImax_bitrateChange() { ShowBitrate(TImax_bitrate, table_.max_bitrate); }

void TVideoSetForm::TIbitrateChange() { ShowBitrate(TIbitrate, table_.bitrate); }

void TVideoSetForm::CmbCodecChange() {
  if (CmbCodec->currentIndex() < 0) return;
  // Reads the value kept as item text; only the low byte is kept.
  table_.video_codec = static_cast<uint8_t>(CmbCodec->currentData().toString().toInt() & 0xFF);
}

void TVideoSetForm::CmbVidModeChange() {
  if (CmbVidMode->currentIndex() < 0) return;
  // The mode is the index itself, since the modes' values are 0 to 2 in list order.
  table_.bitrate_ctrl_mode = static_cast<uint8_t>(CmbVidMode->currentIndex());
}

// The spin box's range sets the value; it is narrowed to uint8_t.
void TVideoSetForm::EfpsChange() { table_.codec_fps = static_cast<uint8_t>(Efps->value()); }

void TVideoSetForm::CUsbClick() { table_.video_on_usb = CUsb->isChecked(); }

void TVideoSetForm::CUsbChange() {
  if (CUsb->isChecked()) CmbCodec->setCurrentIndex(0);
  // Recording needs the first codec, so the list is set to it and locked while the box is checked.
  CmbCodec->setEnabled(!CUsb->isChecked());
}

// The window stays open; the reread runs after every command has been sent.
void TVideoSetForm::OkClick() { scripts_.Run(VideoSettingsScript(table_, requestConfigDump_)); }

// Only closes; values that handlers have already written into the table stay there.
void TVideoSetForm::CancelClick() { close(); }

}  // namespace ornix
