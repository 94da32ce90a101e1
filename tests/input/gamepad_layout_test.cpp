/*
 * These tests cover FillGamepadLayout, which takes a pad's mapping from standard gamepad elements
 * to raw axes and buttons, together with the pilot's current BindingChoice. It returns a new
 * choice and a note for the pilot. The first test passes that choice through ChoiceToSettings and
 * compares the resulting JoystickSettings with the drone layout expected for each pad. The second
 * test checks that bindings the joystick cannot read keep their old choice, and that the note
 * names each of them under its reason.
 */
#include "input/gamepad_layout.h"

#include <gtest/gtest.h>

namespace ornix {
namespace {

RawElement Axis(int n) { return {RawElement::Kind::Axis, n}; }
RawElement Button(int n) { return {RawElement::Kind::Button, n}; }
RawElement Hat(int n) { return {RawElement::Kind::Hat, n}; }

// A text missing from the list records a test failure and yields kNoSelection, so a mistyped name
// cannot pass unnoticed.
int Position(const std::vector<ListItem>& items, const std::string& text) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].text == text) return static_cast<int>(i);
  ADD_FAILURE() << text;
  return kNoSelection;
}

// Sticks LeftX, LeftY, RightX, RightY; buttons South, East, West, North, shoulders, d-pad.
GamepadMapping Pad(const char* name, std::array<RawElement, kGamepadAxes> axes,
                   std::array<RawElement, kGamepadButtons> buttons) {
  // A missing element is a default RawElement, as in the second test's `{}` entries.
  return {name, axes, buttons};
}

// A pilot who flew with keys: gaz on "A"/"Q", record on "F8", no hover on joystick button 1.
BindingChoice KeyboardPilot() {
  BindingChoice choice;
  choice.axisSource[0] = Position(AxisSourceItems(), "A");
  choice.axisKey[0] = Position(AxisKeyItems(), "Q");
  choice.button[kRecord] = Position(ButtonItems(), "F8");
  // This is a list index rather than a text. Index 1 becomes code -1 in the settings, which is the
  // code the layout gives raw button 0.
  choice.button[kNoHover] = 1;
  return choice;
}

// Raw button n is expected as code -(n+1): the shoulders on buttons 9 and 10 give -10 and -11 for
// trim and camera. The entries for gaz, yaw, pitch and roll hold the raw axes of LeftY, LeftX,
// RightY and RightX.
TEST(GamepadLayout, FillsTheDroneLayoutWithTheRawIndicesOfEachPad) {
  struct Case {
    GamepadMapping pad;
    std::array<uint8_t, kControlAxes> ornAxis;
    std::array<int32_t, kActionCount> btnKeys;
  };
  // Record is not part of the layout, so the pilot's F8 binding passes through unchanged.
  const int32_t f8 = 119;
  const Case cases[] = {
      // Sticks on axes 0 to 3, face buttons first: take-off takes button 1 from no hover.
      {Pad("first", {Axis(0), Axis(1), Axis(2), Axis(3)},
           {Button(0), Button(1), Button(2), Button(3), Button(9), Button(10), Button(11), Button(12),
            Button(13), Button(14)}),
       {1, 0, 3, 2},
       {-1, -2, -10, -11, 0, 0, f8, -12, -13, -14, -15}},
      // Triggers between the sticks, the face buttons in another order, the d-pad at the end;
      // button 1 stays with no hover.
      {Pad("second", {Axis(0), Axis(1), Axis(3), Axis(4)},
           {Button(1), Button(2), Button(0), Button(3), Button(4), Button(5), Button(16), Button(17),
            Button(18), Button(19)}),
       {1, 0, 4, 3},
       {-2, -3, -5, -6, -1, 0, f8, -17, -18, -19, -20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pad.name);
    const GamepadLayout layout = FillGamepadLayout(c.pad, KeyboardPilot());
    JoystickSettings settings;
    EXPECT_FALSE(ChoiceToSettings(layout.choice, settings)) << "no element is left on keys";
    EXPECT_EQ(settings.OrnAxis, c.ornAxis);
    // Gaz and pitch are inverted because pushing a stick up gives negative raw values.
    EXPECT_EQ(settings.AxisSign, (std::array<int8_t, 4>{-1, 1, -1, 1}))
        << "stick up climbs and flies forward";
    // Once every element is on a channel, no key is read, so all eight key slots are zero.
    EXPECT_EQ(settings.AxisKeys, (std::array<uint8_t, 8>{})) << "the old gaz keys are no longer read";
    EXPECT_EQ(settings.BtnKeys, c.btnKeys);
    // The extra line appears only when no hover ends up at 0. That happens in the first pad, whose
    // South button takes raw button 0.
    EXPECT_EQ(layout.note,
              "Filled from \"" + c.pad.name + "\": check the lists, then save." +
                  (c.btnKeys[kNoHover] ? "" : "\nUnbound, as the layout took their button: NO HOVER"));
  }
}

TEST(GamepadLayout, WhatTheJoystickCannotReadKeepsItsChoiceAndTheNoteSaysWhy) {
  BindingChoice current;
  current.axisSource[2] = Position(AxisSourceItems(), "AR DWN");  // pitch on the arrows
  current.axisKey[2] = Position(AxisKeyItems(), "AR UP");
  current.button[kFlatTrim] = Position(ButtonItems(), "T");
  current.button[kCameraSwitch] = 7;  // taken by take-off below
  current.button[kCombinedYaw] = 9;   // free
  current.button[kFlipLeft] = Position(ButtonItems(), "LFT ARR");
  // LeftX sits on a button and RightY on axis 7. The left shoulder is missing, the right shoulder
  // is button 25, and the whole d-pad is a hat.
  const GamepadMapping pad =
      Pad("odd", {Button(4), Axis(1), Axis(2), Axis(7)},
          {Button(6), Button(1), Button(0), {}, {}, Button(25), Hat(0), Hat(0), Hat(0), Hat(0)});

  const GamepadLayout layout = FillGamepadLayout(pad, current);
  // Starting from a copy of the current choice means only the listed entries are expected to
  // change.
  BindingChoice expected = current;
  // Gaz moves to list index 1 (raw axis 1) and is inverted. Roll moves to index 2 (raw axis 2).
  // Both lose their key lists, while yaw and pitch keep theirs.
  expected.axisSource[0] = 1;
  expected.axisKeyEnabled[0] = false;
  expected.inverted[0] = true;
  expected.axisSource[3] = 2;
  expected.axisKeyEnabled[3] = false;
  // South (raw 6) takes list index 7, which camera held, so camera is unbound. Camera's own layout
  // button is beyond 20, so it had already kept its old choice.
  expected.button[kTakeOffLand] = 7;
  expected.button[kEmergency] = 2;
  expected.button[kCameraSwitch] = 0;
  EXPECT_EQ(layout.choice.axisSource, expected.axisSource);
  EXPECT_EQ(layout.choice.axisKey, expected.axisKey);
  EXPECT_EQ(layout.choice.axisKeyEnabled, expected.axisKeyEnabled);
  EXPECT_EQ(layout.choice.inverted, expected.inverted);
  EXPECT_EQ(layout.choice.button, expected.button);
  EXPECT_EQ(layout.note,
            "Filled from \"odd\": check the lists, then save.\n"
            "Left as they were (on a button, not an axis): Yaw\n"
            "Left as they were (on an axis beyond CH6): Pitch\n"
            "Left as they were (not on this gamepad): FLAT TRIM\n"
            "Left as they were (on a button beyond 20): CAM H/V\n"
            "Left as they were (on a hat, which is not read as buttons): FLIP FRW, FLIP BCK, FLIP LEFT, "
            "FLIP RIGHT\n"
            "Unbound, as the layout took their button: CAM H/V");
}

}  // namespace
}  // namespace ornix
