#pragma once
// What the pilot keeps of a flight and how the picture is watched: recording the live stream
// (F9), snapshots of the picture (F8), and full screen (F11 or a double-click on the picture, Esc
// leaves). Menu items of the main window; their keys are the window's shortcuts, so they work in
// full screen with the menu hidden. The pilot may bind them to other keys or to joystick buttons,
// which pilot input reports here as it reports them to every window that shows them.

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "base/clock.h"
#include "base/service_timer.h"
#include "input/media_bindings.h"
#include "input/pilot_input.h"
#include "video/media_files.h"
#include "video/media_status.h"
#include "video/picture_snapshot.h"

class QAction;
class QMainWindow;
class QWidget;

namespace ornix {

class DebugLog;
class StreamRecorder;
class OsdPainter;
class VideoCapture;

// The user's videos and pictures folders (XDG), each with the program's sub-folder.
QString RecordingsFolder();
QString SnapshotsFolder();

class MediaControls final : public QObject, public PilotInputDisplay, private MediaStatusDisplay {
  Q_OBJECT
 public:
  // `picture` is the video widget (double-click toggles full screen); `strip` is hidden in full
  // screen with the menu bar. `reportError` shows a message without stopping anything.
  MediaControls(QMainWindow& window, QWidget& picture, QWidget& strip, VideoCapture& graph, OsdPainter& panel,
                const Clock& clock, DebugLog& log, std::function<void(const QString&)> reportError);
  ~MediaControls() override;

  void ToggleRecording();
  void TakeSnapshot();
  void ToggleFullScreen();
  void LeaveFullScreen();
  // After each video start: a recording in progress goes on in a new file, as the stream (its
  // codec) may have changed; one asked for from the start begins.
  void VideoStarted();
  // Keys and joystick buttons of the three commands from now on.
  void SetBindings(const MediaBindings& bindings);
  const MediaBindings& Bindings() const { return bindings_; }
  // Pilot input: a bound joystick button that goes down acts as its menu item.
  void ShowButtons(const ButtonStates& states) override;

  // The recording starts by itself as soon as the video runs.
  void RecordFromVideoStart() { recordOnStart_ = true; }

  // The flight figures the window shows, into the recording's subtitle track while recording.
  void ShowFlightData(std::string text);

  bool Recording() const { return recorder_ != nullptr; }
  QString RecordingPath() const;

 signals:
  // A recording's first frame came `ageMs` ago; the file is at `path`. Once per file.
  void RecordingBegan(const QString& path, qint64 ageMs);

 public:
  QAction* Record1;
  QAction* Snapshot1;
  QAction* FullScreen1;
  QAction* LeaveFullScreen1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool StartRecording();
  void StopRecording();
  void AnnounceRecording();
  void SnapshotFinished(const SnapshotResult& result);
  // MediaStatusDisplay
  void ShowMediaStatus(const std::string& status) override;
  void CheckRecorder() override;

  QMainWindow& window_;
  QWidget& picture_;
  QWidget& strip_;
  VideoCapture& graph_;
  OsdPainter& panel_;
  DebugLog& log_;
  std::function<void(const QString&)> reportError_;
  const QString title_;

  MediaFileNames recordingNames_;
  MediaFileNames snapshotNames_;
  std::shared_ptr<StreamRecorder> recorder_;
  MediaStatus status_;
  ServiceTimer statusTimer_;  // after what it wakes, so it stops first
  bool wasMaximized_ = false;
  bool recordOnStart_ = false;
  bool announced_ = false;  // RecordingBegan sent for the file being recorded
  MediaBindings bindings_;
  MediaButtonWatch buttons_;
  std::array<QAction*, kMediaCommands> items_{};  // in MediaCommand's order
};

}  // namespace ornix
