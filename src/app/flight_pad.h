#pragma once
// The main window's flight pad: the eight direction buttons and the eleven action buttons press
// and release pilot input's pad, and show its lamps.

#include <QObject>
#include <array>

#include "input/pilot_input.h"

namespace ornix {

class CaptionButton;

class FlightPad final : public QObject, public PilotInputDisplay {
  Q_OBJECT
 public:
  FlightPad(PilotInput& input, const std::array<CaptionButton*, kPadDirections>& directions,
            const std::array<CaptionButton*, kActionCount>& actions, QObject* parent = nullptr);

  // PilotInputDisplay
  void ShowDirectionLamp(int direction, bool active) override;
  void ShowActionLamps(const ActionLamps& lit) override;

 private:
  PilotInput& input_;
  std::array<CaptionButton*, kPadDirections> BJ;
  std::array<CaptionButton*, kActionCount> BB;
};

}  // namespace ornix
