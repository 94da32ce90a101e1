#pragma once
// The main window: live video above, the control strip below (indicators, the control switch,
// the flight pad and the action buttons), the menu that opens the other windows.

#include <QMainWindow>
#include <array>
#include <memory>

#include "app/debug_unlock.h"
#include "config/command_script.h"
#include "input/media_bindings.h"
#include "link/drone_session.h"
#include "link/flight_log.h"
#include "video/live_video.h"

class QAction;
class QLabel;
class QProgressBar;
class QCheckBox;
class QColor;
class QPushButton;
class QTimer;

namespace ornix {

struct TypesAndVars;
class CaptionButton;
class QtWindowDispatcher;
class TDebugForm;
class TAboutForm;
class TFlightPlotForm;
class TMediaKeysForm;
class TDisplayForm;
class OsdPainter;
class TFlightSetForm;
class TVideoSetForm;
class TCustomCMDForm;
class ServiceTimer;
class TVideoWindow;
class MediaControls;

class PilotInput;
class TJoyForm;

// The drone session that shows itself here is built on the window and run beside it
// (app/window_session.h): the window asks it for what it needs through its signals.
class TMainForm : public QMainWindow, public SessionWindow {
  Q_OBJECT
 public:
  // What the window shows and writes to, built by the program (app/app.h) or a test.
  struct Parts {
    TypesAndVars& vars;
    // The live picture, taken into the window's layout, and the video shown in it. The window
    // keeps both: the video stops after the recording and before its picture goes.
    TVideoWindow* picture;
    std::unique_ptr<LiveVideo> video;
    FlightLog& flightLog;  // the flight in progress: the recordings begun go into it
  };

  explicit TMainForm(Parts parts, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Pilot input on the pad and the keyboard; "Joystick" opens `joyForm`.
  void AttachPilotInput(PilotInput& input, TJoyForm* joyForm);

  // Handlers, named after their controls.
  void BFlightEnableClick();
  void ActionButtonPressed(int index);
  void WMVideoSocket(SocketEvent code);

  TDisplayForm* Display() const { return DisplayForm; }
  const OsdPainter& Panel() const { return *osdPainter_; }
  MediaControls* Media() const { return media_; }

  // SessionWindow
  void ShowWifiQuality(uint32_t quality) override;
  void BlankWifiQuality() override;
  void ShowIndicators(const NavIndicators& shown) override;
  void ShowConfigError(const std::string& message) override;
  void LoadSettingsWindows(const ConfigDump& dump) override;
  void StartVideo() override;
  void EnableConfigMenus() override;

 signals:
  // The settings windows want the drone's configuration read again (their refresh and OK).
  void ConfigDumpWanted();
  // The window is closing: the link stops.
  void Closing();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenu();
  QWidget* BuildIndicatorPanel(QWidget* parent);
  QWidget* BuildPadPanel(QWidget* parent);
  QWidget* BuildActionPanel(QWidget* parent);
  void LayOutPad(int mode);
  void FormCreate();
  // The battery figure turns red and blinks, and the panel says so, while the battery is low.
  void ShowBatteryAlarm(BatteryAlarm alarm);
  void BlinkBattery();
  void SetBatteryColor(const QColor& color);
  void ShowError(const QString& title, const QString& message);
  void CreateSettingsWindows();
  void EnableRecordButton(bool enabled);
  // Takes from the video commands every key a flight binding uses, and saves them; returns what
  // it took.
  std::vector<std::string> GiveFlightKeysPriority();
  std::string MediaBindingsFile() const;
  // Puts the bindings in effect and saves them.
  void UseMediaBindings(const MediaBindings& bindings);

  TypesAndVars& vars_;
  QtWindowDispatcher& dispatcher_;
  FlightLog& flightLog_;
  DebugUnlock debugUnlock_;
  CommandScriptRunner settingsScripts_;  // the settings windows' command sequences, one at a time
  PilotInput* pilotInput_ = nullptr;
  uint32_t wifiQuality_ = 0;        // as the bar shows it, 0..100
  bool batteryFigureShown_ = true;  // the low-battery blink's phase

  // Declared after what it wakes, so it stops first.
  std::unique_ptr<ServiceTimer> settingsScriptTimer_;
  QTimer* VideoStatsTimer;    // the video statistics line, once a second while video runs
  QTimer* BatteryBlinkTimer;  // runs while the battery is low
  TVideoWindow* VideoWindow1;
  std::unique_ptr<LiveVideo> video_;  // a member: it stops before the window's children go
  QProgressBar* BarWIFI;
  std::array<QLabel*, 7> LInd{};  // LInd0 .. LInd6
  CaptionButton* BFlightEnable;
  std::array<CaptionButton*, 8> BJ{};
  std::array<CaptionButton*, 11> BB{};
  QCheckBox* CJoyMode;
  QWidget* CtrlHelp;
  QLabel* HelpMark;

  QAction* Joystick1;
  QAction* Settings1;
  QAction* Video1;
  QAction* Display1;
  QAction* CustomCMD1;
  QAction* FlightPlot1;
  QAction* About1;
  QAction* Debug1;

  TDebugForm* DebugForm;
  TAboutForm* AboutForm;
  TFlightPlotForm* FlightPlotForm;
  TMediaKeysForm* MediaKeysForm;
  std::unique_ptr<OsdPainter> osdPainter_;  // the flight-data panel over the picture
  TDisplayForm* DisplayForm;
  MediaControls* media_;  // recording, snapshots, full screen
  QAction* VideoKeys1;    // opens MediaKeysForm
  TFlightSetForm* FlightSetForm;
  TVideoSetForm* VideoSetForm;
  TCustomCMDForm* CustomCMDForm;
};

}  // namespace ornix
