/*
 * Connects each direction and action button's press and release to the pilot input by index, and
 * paints the button faces when the input reports its lamps. The constructor registers this object
 * as a display of the input, so from then on the input drives both Show methods. Direction lamps
 * switch between two fixed colours. Action lamps take their colour from ActionLampColor or fall
 * back to the window's button colour.
 */
#include "app/flight_pad.h"

#include "app/caption_button.h"
#include "app/windows_color.h"

namespace ornix {
namespace {

constexpr uint32_t kDirectionActive = 6087513;  // RGB 89, 227, 92
constexpr uint32_t kDirectionIdle = 15117725;   // RGB 157, 173, 230

}  // namespace

FlightPad::FlightPad(PilotInput& input, const std::array<CaptionButton*, kPadDirections>& directions,
                     const std::array<CaptionButton*, kActionCount>& actions, QObject* parent)
    : QObject(parent), input_(input), BJ(directions), BB(actions) {
  for (int k = 0; k < kPadDirections; ++k) {
    connect(BJ[k], &QPushButton::pressed, this, [this, k] { input_.DirectionDown(k); });
    connect(BJ[k], &QPushButton::released, this, [this, k] { input_.DirectionUp(k); });
  }
  for (int j = 0; j < kActionCount; ++j) {
    connect(BB[j], &QPushButton::pressed, this, [this, j] { input_.ActionDown(j); });
    connect(BB[j], &QPushButton::released, this, [this, j] { input_.ActionUp(j); });
  }
  // From here on the input calls ShowDirectionLamp and ShowActionLamps on this object.
  input_.AddDisplay(*this);
}

void FlightPad::ShowDirectionLamp(int direction, bool active) {
  BJ[direction]->SetFaceColor(FromWindowsColor(active ? kDirectionActive : kDirectionIdle));
}

void FlightPad::ShowActionLamps(const ActionLamps& lit) {
  // The window's face colour: each button's own palette holds its lamp colour.
  const QColor buttonFace = BB[0]->window()->palette().color(QPalette::Button);
  for (int j = 0; j < kActionCount; ++j) {
    // An empty result means the button shows the plain window face rather than a lamp colour.
    const std::optional<uint32_t> colour = ActionLampColor(j, lit[j]);
    BB[j]->SetFaceColor(colour ? FromWindowsColor(*colour) : buttonFace);
  }
  // A disabled record button stays plain whatever its lamp reports, matching the main window's
  // EnableRecordButton.
  if (!BB[kRecord]->isEnabled()) BB[kRecord]->SetFaceColor(buttonFace);
}

}  // namespace ornix
