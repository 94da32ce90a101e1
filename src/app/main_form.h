#pragma once
// The main window: live video above, the control strip below (indicators, the control switch,
// the flight pad and the action buttons), the menu that opens the other windows.

#include <QMainWindow>
#include <array>
#include <memory>

#include "app/debug_unlock.h"
#include "link/link_supervisor.h"
#include "link/navdata.h"
#include "link/socket_event.h"

class QAction;
class QLabel;
class QProgressBar;
class QCheckBox;
class QPushButton;
class QTimer;

namespace ornix {

struct TypesAndVars;
class CaptionButton;
class QtWindowDispatcher;
class TDebugForm;
class TAboutForm;
class TMyWIFICheck;
class TDisplayForm;
class TVideoWindow;
class VideoGraph;

class TMainForm : public QMainWindow, public LinkWindow {
  Q_OBJECT
 public:
  TMainForm(TypesAndVars& vars, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Handlers, named after their controls.
  void PeriodicCmdTimerTimer();
  void BFlightEnableClick();
  void BB0_MouseDown(int index);
  void WMNavdataSocket(SocketEvent code);
  void WMConfigSocket(SocketEvent code);
  void WMVideoSocket(SocketEvent code);
  // The load step of a received configuration: table, menu items, video start.
  void ApplyConfigDump(const std::string& text);

  // The two send operations every window uses.
  void SendCmd(std::string_view commandTemplate);
  void SendConfigCmd(std::string_view commandTemplate);

  LinkSupervisor& Supervisor() { return supervisor_; }
  QTimer* CmdTimer() const { return PeriodicCmdTimer; }
  TDisplayForm* Display() const { return DisplayForm; }

  // LinkWindow
  void SetCmdTimerInterval(uint32_t ms) override;
  void ShowWifiQuality(uint32_t quality) override;
  void BlankWifiQuality() override;
  std::unique_ptr<TMyUDPSocket> CreateNavSocket() override;
  std::unique_ptr<TMyTCPSocket> CreateConfigSocket() override;
  void ClearConfigText() override;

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
  void FormDestroy();
  void ShowIndicators(const NavIndicators& shown);
  void ReportConfigError(const std::string& message);
  void ShowError(const QString& title, const QString& message);
  void BStartVideoClick();

  TypesAndVars& vars_;
  QtWindowDispatcher& dispatcher_;
  LinkSupervisor supervisor_;
  DebugUnlock debugUnlock_;
  std::unique_ptr<TMyWIFICheck> wifiCheck_;
  bool configErrorReported_ = false;  // one report per dump, however many chunks re-parse it

  QTimer* PeriodicCmdTimer;
  QTimer* VideoStatsTimer;  // the video statistics line, once a second while video runs
  TVideoWindow* VideoWindow1;
  std::unique_ptr<VideoGraph> videoGraph_;
  QProgressBar* BarWIFI;
  std::array<QLabel*, 7> LInd{};  // LInd0 .. LInd6
  CaptionButton* BFlightEnable;
  std::array<CaptionButton*, 8> BJ{};
  std::array<CaptionButton*, 11> BB{};
  QCheckBox* CJoyMode;
  QWidget* CtrlHelp;
  QLabel* HelpMark;
  QPushButton* BStartVideo;

  QAction* Joystick1;
  QAction* Settings1;
  QAction* Video1;
  QAction* Display1;
  QAction* CustomCMD1;
  QAction* About1;
  QAction* Debug1;

  TDebugForm* DebugForm;
  TAboutForm* AboutForm;
  TDisplayForm* DisplayForm;
};

}  // namespace ornix
