#pragma once
// "Joystick control": binds channels, keys and buttons to the control vector and the flight
// actions, calibrates the joystick, sets the release delay, dead zone and combined-yaw mix, and
// saves or loads the joystick file. A stay-on-top tool window; closing it only hides it.

#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "input/binding_lists.h"
#include "input/pilot_input.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace ornix {

class TJoyForm final : public QWidget, public PilotInputDisplay {
  Q_OBJECT
 public:
  // `defaultFile` is the joystick file loaded at start and by "Load".
  TJoyForm(PilotInput& input, std::string defaultFile, NumberFormat format, QWidget* parent = nullptr);

  // File dialogs; each returns the chosen path, or an empty one. Tests replace them.
  std::function<QString(QWidget*)> chooseSaveFile;
  std::function<QString(QWidget*)> chooseLoadFile;
  // Shows a conversion or file error to the pilot (a message box that does not stop the flight).
  std::function<void(const QString&)> reportError;
  // Runs whenever the bindings change; returns what the change took from the video commands
  // (a flight key always flies), which the window then tells the pilot.
  std::function<std::vector<std::string>()> flightKeysChanged;

  // Handlers, named after their controls.
  void ControlsToConfig();
  void ConfigToControls();
  void ComboAxChange(int row);
  void ComboBtnChange(int row);
  void CalibBtnClick();
  void CenterBtnClick();
  void GamepadBtnClick();
  void SCButton1Click();
  void SCButton2Click();
  void SCButton3Click();
  void SCButton4Click();
  void UpdateJoyControls(bool present);

  // PilotInputDisplay
  void ShowChannels(const ChannelValues& values) override;
  void ShowButtons(const ButtonStates& states) override;
  void ShowControlBar(int axis, int position) override;
  void ShowActionLamps(const ActionLamps& lit) override;
  void ShowCombinedYaw(bool on) override;
  void ShowJoystickPresence(bool present) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QGroupBox* BuildAxisGroup();
  QGroupBox* BuildButtonGroup();
  QGroupBox* BuildJoystickGroup();
  QGroupBox* BuildControlGroup();
  void SetHints();
  void FormCreate();
  bool LoadFile(const std::string& path);
  void SaveFile(const std::string& path);
  BindingChoice Choice() const;
  void ShowTakenVideoKeys(const std::vector<std::string>& taken);
  void ShowChoice(const BindingChoice& choice);

  PilotInput& input_;
  const std::string defaultFile_;
  const NumberFormat format_;
  bool updateLock_ = false;  // the controls are being filled from the device
  bool centred_ = false;

  std::array<QComboBox*, kControlAxes> ComboAx{};
  std::array<QComboBox*, kControlAxes> ComboKey{};
  std::array<QCheckBox*, kControlAxes> Inv{};
  std::array<QComboBox*, kActionCount> ComboBtn{};
  std::array<QSlider*, kJoyChannels> JoyTrack{};
  std::array<QLabel*, kJoyChannels> ChB{};
  QGroupBox* JoyGroupButtons;
  std::array<QCheckBox*, kJoyButtons> joyButtonItems_{};
  QPushButton* CalibBtn;
  QPushButton* CenterBtn;
  QPushButton* GamepadBtn;
  QLabel* GamepadNote;
  std::array<QSlider*, kControlAxes> OrnTrack{};
  QComboBox* ComboResp;
  QLabel* releaseLabel_;
  QLabel* keyInLabel_;
  QSpinBox* EZeroTol;
  QSpinBox* ECombMix;
  QGroupBox* OrnGroupButtons;
  std::array<QCheckBox*, kActionCount> actionItems_{};
  QPushButton* SCButton1;
  QPushButton* SCButton2;
  QPushButton* SCButton3;
  QPushButton* SCButton4;
  QLabel* LVideoKeys;  // what binding a key took from the video commands
};

}  // namespace ornix
