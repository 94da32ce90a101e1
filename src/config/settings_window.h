#pragma once
// What the drone settings windows share: how they open, and their trackbars with three labels.

#include <QWidget>
#include <string_view>

#include "base/number_format.h"
#include "config/trackbar_scale.h"

class QLabel;
class QSlider;

namespace ornix {

// A control whose object name is its component name, so that it is found by that name.
template <typename Control>
Control* NamedControl(const char* name, const QString& caption, QWidget* parent) {
  auto* control = new Control(caption, parent);
  control->setObjectName(name);
  return control;
}

// Shows `window` modelessly: centred on `mainWindow` the first time (by the window's own size, as
// its frame is not known before it is first shown), where the pilot left it afterwards.
void OpenSettingsWindow(QWidget& window, const QWidget& mainWindow);

// A group with a trackbar named `trackbarName` and its labels "LMin", "LPos" and "LMax" + suffix
// under it, minimum at the left, position in the middle, maximum at the right; every label reads
// `initialLabel` until the trackbar is first set.
QSlider* AddTrackbarGroup(QWidget& parent, const QString& caption, std::string_view trackbarName,
                          const QString& initialLabel);

// Sets a trackbar's maximum, minimum, tick spacing and position, in that order; a position that
// changes runs the trackbar's change rule.
void ApplyTrackbarSetting(QSlider& trackbar, const TrackbarSetting& setting);

// The three labels of the trackbar named `trackbarName` in `window`, with its decimals.
void ShowTrackbarLabels(const QWidget& window, std::string_view trackbarName, double minimum, double position,
                        double maximum, const NumberFormat& format);

// The label "LMin"/"LPos"/"LMax" + the trackbar's suffix, next to the trackbar.
QLabel* TrackbarLabelOf(const QWidget& window, const char* role, std::string_view trackbarName);

}  // namespace ornix
