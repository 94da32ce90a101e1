/*
 * Checks the item lists behind the joystick binding controls and the conversion between the
 * controls' selections and JoystickSettings. Each item pairs a caption with a value: joystick
 * buttons have negative values and keys have their virtual-key codes. ChoiceToSettings turns list
 * positions into stored values and returns whether any element is driven by a key.
 * SettingsToChoice maps stored values back to list positions, using kNoSelection where no item
 * carries the value.
 */
#include "input/binding_lists.h"

#include <gtest/gtest.h>

namespace ornix {
namespace {

// Gives the list position of a caption, or kNoSelection, matching how the controls report an empty
// selection.
int Position(const std::vector<ListItem>& items, const std::string& text) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].text == text) return static_cast<int>(i);
  return kNoSelection;
}

TEST(BindingLists, HoldTheKeysWithTheirVirtualKeyCodes) {
  const std::vector<ListItem>& buttons = ButtonItems();
  // NONE comes first, then the joystick buttons, then the keys.
  ASSERT_EQ(buttons.size(), 1u + 20u + 72u);
  EXPECT_EQ(buttons[0].text, "NONE");
  EXPECT_EQ(buttons[3].text, "Joystick BTN3");
  // Joystick button n is stored as −n.
  EXPECT_EQ(buttons[3].value, -3);
  EXPECT_EQ(buttons[Position(buttons, "LFT ARR")].value, 37);
  EXPECT_EQ(AxisSourceItems()[Position(AxisSourceItems(), "AR LFT")].value, 37);
  struct Key {
    const char* text;
    int32_t code;
  };
  for (const Key& key : {Key{"SHIFT", 16},
                         {"PG DWN", 34},
                         {"DEL", 46},
                         {"7", 55},
                         {"Q", 81},
                         {"NUM 9", 105},
                         {"NUM -", 109},
                         {"NUM /", 111},
                         {"F8", 119}})
    EXPECT_EQ(AxisKeyItems()[Position(AxisKeyItems(), key.text)].value, key.code) << key.text;
  EXPECT_EQ(AxisSourceItems()[5].text, "Joy CH6");
  EXPECT_EQ(ReleaseItemFor(-1), 6);
  EXPECT_EQ(ReleaseItemFor(20), kNoSelection);
}

TEST(BindingLists, KeyChoicesMakeAnElementKeyDriven) {
  BindingChoice choice;
  // Axis 0 is bound to keys, with A and Q as its pair. Axis 1 takes channel position 2, inverted.
  choice.axisSource[0] = Position(AxisSourceItems(), "A");
  choice.axisKey[0] = Position(AxisKeyItems(), "Q");
  choice.axisSource[1] = 2;  // CH3
  choice.inverted[1] = true;
  choice.button[kEmergency] = Position(ButtonItems(), "SPACE");
  choice.button[kFlatTrim] = 3;
  JoystickSettings settings;
  EXPECT_TRUE(ChoiceToSettings(choice, settings));
  // The key-bound axis and the two unset axes store the same source value, 6. Inversion shows as
  // sign −1.
  EXPECT_EQ(settings.OrnAxis, (std::array<uint8_t, 4>{6, 2, 6, 6}));
  EXPECT_EQ(settings.AxisSign, (std::array<int8_t, 4>{1, -1, 1, 1}));
  // AxisKeys holds two codes per axis, so axis 0 fills the first pair.
  EXPECT_EQ(settings.AxisKeys, (std::array<uint8_t, 8>{'A', 'Q', 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(settings.BtnKeys[kEmergency], 32);
  EXPECT_EQ(settings.BtnKeys[kFlatTrim], -3);

  // Read back, the controls show the same choice.
  const BindingChoice shown = SettingsToChoice(settings);
  EXPECT_EQ(shown.axisSource, choice.axisSource);
  EXPECT_EQ(shown.axisKey, choice.axisKey);
  EXPECT_EQ(shown.inverted, choice.inverted);
  // Unset buttons read back as position 0, NONE.
  EXPECT_EQ(shown.button,
            (std::array<int, 11>{0, Position(ButtonItems(), "SPACE"), 3, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(BindingLists, AllChannelsLeaveNoKeyDrivenElement) {
  BindingChoice choice;
  choice.axisSource = {0, 1, 2, 3};
  choice.axisKey = {4, 4, 4, 4};
  choice.axisKeyEnabled = {false, false, false, false};
  JoystickSettings settings;
  // With all four axes on channels and axis keys disabled, nothing is key-driven: the call returns
  // false and clears AxisKeys.
  EXPECT_FALSE(ChoiceToSettings(choice, settings));
  EXPECT_EQ(settings.AxisKeys, (std::array<uint8_t, 8>{}));
}

TEST(BindingLists, KeysWithoutAnItemLeaveTheListUnselected) {
  JoystickSettings settings;
  // 200, 201 and 250 are not the value of any key item, and −25 matches no joystick button.
  settings.AxisKeys = {200, 201, 0, 0, 0, 0, 0, 0};
  settings.BtnKeys[0] = 250;
  settings.BtnKeys[1] = -25;
  const BindingChoice shown = SettingsToChoice(settings);
  // The axis source also stays unselected, since its key matches no item.
  EXPECT_EQ(shown.axisSource[0], kNoSelection);
  EXPECT_EQ(shown.axisKey[0], kNoSelection);
  EXPECT_EQ(shown.button[0], kNoSelection);
  EXPECT_EQ(shown.button[1], kNoSelection);
}

}  // namespace
}  // namespace ornix
