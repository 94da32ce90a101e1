/*
 * Implements the main window's recording, snapshot and full-screen commands as menu actions whose
 * shortcuts sit on the window itself. A recording hands a shared StreamRecorder to the capture
 * graph. CheckRecorder, the MediaStatusDisplay callback, announces the file's first frame once and
 * ends the recording when the recorder has failed. Stopping finishes the file on a pool thread. A
 * snapshot is requested from the graph, and its result comes back queued onto the window thread.
 * Full screen hides the menu bar and the strip, enables Esc, and on leaving restores the window's
 * earlier maximized or normal state.
 */
#include "app/media_controls.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

#include "base/debug_log.h"
#include "input/key_codes.h"
#include "video/frame_latency.h"
#include "video/live_video.h"
#include "video/media_files.h"
#include "video/osd_painter.h"
#include "video/stream_recorder.h"

namespace ornix {
namespace {

// `$variable` when set (as xdg-user-dir reads it), else what the desktop's user-dirs say.
QString UserFolder(const char* variable, QStandardPaths::StandardLocation location) {
  // An unset or empty variable falls back to Qt's location; the media sub-folder is appended in
  // either case.
  QString folder = qEnvironmentVariable(variable);
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(location);
  return QDir(folder).filePath(kMediaSubfolder);
}

// `names` is kept apart for recordings and snapshots, so each kind takes its own sequence of
// names.
QString NewFilePath(const QString& folder, MediaFileNames& names) {
  return QDir(folder).filePath(QString::fromStdString(names.Next()));
}

QAction* MenuItem(QMainWindow& window, const char* name, const QString& caption, const QKeySequence& key) {
  QAction* action = window.menuBar()->addAction(caption);
  action->setObjectName(name);
  action->setShortcut(key);
  // The window holds it too: a hidden menu bar's shortcuts do not work.
  window.addAction(action);
  return action;
}

}  // namespace

QString RecordingsFolder() { return UserFolder("XDG_VIDEOS_DIR", QStandardPaths::MoviesLocation); }
QString SnapshotsFolder() { return UserFolder("XDG_PICTURES_DIR", QStandardPaths::PicturesLocation); }

MediaControls::MediaControls(QMainWindow& window, QWidget& picture, QWidget& strip, VideoCapture& graph,
                             OsdPainter& panel, const Clock& clock, DebugLog& log,
                             std::function<void(const QString&)> reportError)
    : QObject(&window),
      window_(window),
      picture_(picture),
      strip_(strip),
      graph_(graph),
      panel_(panel),
      log_(log),
      reportError_(std::move(reportError)),
      title_(window.windowTitle()),
      recordingNames_(clock, "mkv"),
      snapshotNames_(clock, "png"),
      status_(clock, *this),
      statusTimer_(status_) {
  // Checkable so the menu shows whether a recording runs; ToggleRecording, VideoStarted and
  // CheckRecorder set the mark from the actual state.
  Record1 = MenuItem(window, "Record1", "Record", Qt::Key_F9);
  Record1->setCheckable(true);
  Snapshot1 = MenuItem(window, "Snapshot1", "Snapshot", Qt::Key_F8);
  FullScreen1 = MenuItem(window, "FullScreen1", "Full Screen", Qt::Key_F11);
  // Must follow MediaCommand's order: SetBindings and ShowButtons index it by command.
  items_ = {Record1, Snapshot1, FullScreen1};
  // Not added to the menu bar, only to the window, so it acts through its shortcut alone.
  LeaveFullScreen1 = new QAction(&window);
  LeaveFullScreen1->setObjectName("LeaveFullScreen1");
  LeaveFullScreen1->setShortcut(Qt::Key_Escape);
  // Esc belongs to the pilot's key bindings except in full screen.
  LeaveFullScreen1->setEnabled(false);
  window.addAction(LeaveFullScreen1);
  connect(Record1, &QAction::triggered, this, &MediaControls::ToggleRecording);
  connect(Snapshot1, &QAction::triggered, this, &MediaControls::TakeSnapshot);
  connect(FullScreen1, &QAction::triggered, this, &MediaControls::ToggleFullScreen);
  connect(LeaveFullScreen1, &QAction::triggered, this, &MediaControls::LeaveFullScreen);

  picture_.installEventFilter(this);
}

MediaControls::~MediaControls() { StopRecording(); }

// binding[c] drives items_[c]; a value of zero or less clears the shortcut, so {0, ...} takes F9
// away from Record, which then works from the menu only.
void MediaControls::SetBindings(const MediaBindings& bindings) {
  bindings_ = bindings;
  for (size_t c = 0; c < items_.size(); ++c) {
    const int32_t bound = bindings.binding[c];
    items_[c]->setShortcut(bound > 0 ? QKeySequence(QtKeyOf(bound)) : QKeySequence());
  }
}

// Triggering the action runs the same slot as a menu click, and for Record it also flips the check
// mark first.
void MediaControls::ShowButtons(const ButtonStates& states) {
  for (MediaCommand command : buttons_.Pressed(states, bindings_))
    items_[static_cast<size_t>(command)]->trigger();
}

QString MediaControls::RecordingPath() const {
  return recorder_ ? QString::fromStdString(recorder_->Path()) : QString();
}

// With no recording the text is dropped; otherwise it is stamped with the steady clock as it
// arrives.
void MediaControls::ShowFlightData(std::string text) {
  if (recorder_) recorder_->ShowFlightData(std::move(text), SteadyNowNs());
}

void MediaControls::ToggleRecording() {
  if (Recording())
    StopRecording();
  else
    StartRecording();
  // Set from the real state: triggering a checkable action already checked it, so a failed start
  // must clear the mark again.
  Record1->setChecked(Recording());
}

// Each failure is reported and leaves recorder_ null, so Recording() stays false.
bool MediaControls::StartRecording() {
  if (!graph_.Running()) {
    reportError_("There is no video to record yet.");
    return false;
  }
  const QString folder = RecordingsFolder();
  if (!QDir().mkpath(folder)) {
    reportError_("The folder " + folder + " could not be made; nothing is recorded.");
    return false;
  }
  auto recorder =
      std::make_shared<StreamRecorder>(NewFilePath(folder, recordingNames_).toStdString(), graph_.Format());
  if (recorder->Failed()) {
    reportError_(QString::fromStdString(recorder->Failure()));
    return false;
  }
  graph_.StartRecording(recorder);
  recorder_ = std::move(recorder);
  // Reset so the new file gets its own RecordingBegan.
  announced_ = false;
  status_.RecordingStarted();
  log_(kLogTcp5555Video, "T5555v : recording to " + recorder_->Path());
  return true;
}

void MediaControls::StopRecording() {
  if (!recorder_) return;
  AnnounceRecording();  // a file stopped before the recorder was next looked at
  graph_.StopRecording();
  status_.RecordingStopped();
  log_(kLogTcp5555Video, "T5555v : recording stopped, " + std::to_string(recorder_->FramesWritten()) +
                             " frames in " + recorder_->Path());
  // The queued frames are written and the file closed off the window thread.
  QThreadPool::globalInstance()->start([recorder = std::move(recorder_)] { recorder->Finish(); });
  recorder_.reset();
}

// Callers check recorder_ first. Nothing is sent until a first frame exists; ageMs is the
// nanosecond age divided by 1,000,000, so a first frame 250,000,000 ns old gives 250.
void MediaControls::AnnounceRecording() {
  const std::optional<int64_t> first = recorder_->FirstFrameNs();
  if (announced_ || !first) return;
  announced_ = true;
  emit RecordingBegan(QString::fromStdString(recorder_->Path()), (SteadyNowNs() - *first) / 1'000'000);
}

// Only the recording ends on failure; the video goes on.
void MediaControls::CheckRecorder() {
  if (!recorder_) return;
  AnnounceRecording();
  if (!recorder_->Failed()) return;
  // Reason and path are read now, as StopRecording releases the recorder.
  const QString reason = QString::fromStdString(recorder_->Failure());
  const QString path = QString::fromStdString(recorder_->Path());
  StopRecording();
  Record1->setChecked(false);
  reportError_(reason + "\nThe video goes on; what was recorded is in " + path);
}

// Without a running recording or a RecordFromVideoStart request this does nothing. recordOnStart_
// is cleared even when the start then fails, so one request makes one attempt.
void MediaControls::VideoStarted() {
  if (!Recording() && !recordOnStart_) return;
  recordOnStart_ = false;
  StopRecording();
  StartRecording();
  Record1->setChecked(Recording());
}

void MediaControls::TakeSnapshot() {
  // The callback may outlive this object; the pointer is checked once back on the window thread.
  QPointer<MediaControls> self(this);
  const bool requested = graph_.RequestSnapshot(
      {NewFilePath(SnapshotsFolder(), snapshotNames_), [self](const SnapshotResult& r) {
         // Pool thread: the window hears of it on its own.
         QMetaObject::invokeMethod(
             QCoreApplication::instance(),
             [self, r] {
               if (self) self->SnapshotFinished(r);
             },
             Qt::QueuedConnection);
       }});
  // False when the graph has no picture to give yet.
  if (!requested) reportError_("There is no picture to save yet.");
}

void MediaControls::SnapshotFinished(const SnapshotResult& result) {
  // A failed save only reports its error; the status is not told.
  if (!result.saved) {
    reportError_(result.error);
    return;
  }
  log_(kLogTcp5555Video, "T5555v : snapshot saved to " + result.path.toStdString());
  status_.SnapshotSaved();
}

// An empty status restores the title read at construction.
void MediaControls::ShowMediaStatus(const std::string& status) {
  panel_.SetStatus(status);
  // The title says it too, for when the panel is off.
  window_.setWindowTitle(status.empty() ? title_ : title_ + " - " + QString::fromStdString(status));
}

void MediaControls::ToggleFullScreen() {
  if (window_.isFullScreen()) {
    LeaveFullScreen();
    return;
  }
  // Saved before going full screen so leaving can return to the maximized state.
  wasMaximized_ = window_.isMaximized();
  window_.menuBar()->hide();
  strip_.hide();
  // Esc turns into a window command only while in full screen.
  LeaveFullScreen1->setEnabled(true);
  window_.showFullScreen();
}

void MediaControls::LeaveFullScreen() {
  // A second Esc, or a call outside full screen, does nothing.
  if (!window_.isFullScreen()) return;
  // Esc goes back to the pilot's key bindings first.
  LeaveFullScreen1->setEnabled(false);
  window_.menuBar()->show();
  strip_.show();
  if (wasMaximized_)
    window_.showMaximized();
  else
    window_.showNormal();
}

bool MediaControls::eventFilter(QObject* watched, QEvent* event) {
  // The double-click is consumed, so the picture does not also handle it; other events pass on.
  if (watched == &picture_ && event->type() == QEvent::MouseButtonDblClick) {
    ToggleFullScreen();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace ornix
