#include "app/app.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/command_line.h"
#include "app/media_controls.h"
#include "app/qt_window_dispatcher.h"
#include "app/settings_folder.h"
#include "app/types_and_vars.h"
#include "input/joystick_file.h"
#include "link/network_manager_quality.h"
#include "sim/simulator.h"
#include "video/gstreamer_init.h"
#include "video/video_decoders.h"
#include "video/video_graph.h"
#include "video/video_window.h"

namespace ornix {
namespace {

// The pilot's own game controller mappings join SDL's before the joystick is first opened.
RawJoystick& WithPilotMappings(SdlJoystick& joystick, const std::string& settingsFolder) {
  if (const auto error = joystick.AddGamepadMappings(settingsFolder + "/" + kGamepadMappingsFile))
    std::fprintf(stderr, "ornix-flight: %s\n", error->c_str());  // SDL's own mappings still work
  return joystick;
}

// The joystick file, a new pilot's defaults installed in it first.
std::string JoystickFile(const std::string& settingsFolder) {
  const std::string path = settingsFolder + "/" + kDefaultJoystickFile;
  if (const auto error = InstallDefaultJoystickFile(path))
    std::fprintf(stderr, "ornix-flight: %s\n", error->c_str());  // flying with the mouse still works
  return path;
}

TMainForm::Parts WindowParts(TypesAndVars& vars, FlightLog& flightLog) {
  auto* picture = new TVideoWindow;
  return {.vars = vars,
          .picture = picture,
          .video = std::make_unique<VideoGraph>(*picture, vars.log),
          .flightLog = flightLog};
}

}  // namespace

App::App(TypesAndVars& vars, bool record)
    : flightStatus_(vars),
      input_(vars.clock, WithPilotMappings(joystick_, vars.settingsFolder), vars.link.channel, vars.log,
             vars.format, flightStatus_, screenSaver_),
      sockets_(vars.endpoints, WindowThreadDispatcher()),
      wifiCheck_(MakeWifiReader({})),
      flightLog_(vars.clock, vars.flightLogFolder),
      window_(WindowParts(vars, flightLog_)),
      session_(
          window_, vars, sockets_, [this] { return wifiCheck_.SignalQuality(); }, flightLog_),
      joyForm_(input_, JoystickFile(vars.settingsFolder), vars.format, &window_) {
  if (record) window_.Media()->RecordFromVideoStart();
  window_.AttachPilotInput(input_, &joyForm_);
  inputTimer_ = std::make_unique<ServiceTimer>(input_);  // once every window that shows it is there
}

int RunApp(int argc, char** argv, const CommandLineOptions& options) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("ornix-flight");
  QApplication::setApplicationVersion(ORNIX_VERSION);
  // The pilot's separators are read once; from here on the C library formats numbers the same
  // way on every desktop, so nothing we send or save depends on the locale by accident.
  const NumberFormat format = NumberFormat::FromLocale();
  std::setlocale(LC_NUMERIC, "C");

  const std::string settings =
      ResolveSettingsFolder(options.settingsDir, QCoreApplication::applicationDirPath().toStdString(),
                            UserConfigFolder(std::getenv("XDG_CONFIG_HOME"), QDir::homePath().toStdString()));
  SystemClock clock;
  DroneEndpoints endpoints;
  endpoints.host = options.droneHost;
  TypesAndVars vars(clock, format, endpoints, settings);
  vars.batteryWarningPercent = options.batteryWarningPercent;
  // A replayed flight is already logged: watching it again writes no new log.
  if (options.replayFile.empty())
    vars.flightLogFolder = UserDataFolder(std::getenv("XDG_DATA_HOME"), QDir::homePath().toStdString()) +
                           "/ornix-flight/flights";
  if (!options.logFile.empty() && !vars.log.Restart(options.logFile, options.logChannels)) {
    std::fprintf(stderr, "ornix-flight: cannot create log file '%s'\n", options.logFile.c_str());
    return 2;
  }

  InitGStreamer();
  // Before any window: the one modal box of the program, which the pilot reads before flying.
  if (const std::string missing = CheckVideoDecoders(); !missing.empty())
    QMessageBox::critical(nullptr, "Error", QString::fromStdString(missing).replace('\r', '\n'));
  // --simulate and --replay: the drone is a simulator in this process, on the loopback address.
  std::unique_ptr<sim::Simulator> simulator;
  if (options.simulate) {
    sim::SimOptions simulated;
    simulated.replayFile = options.replayFile;
    simulator = std::make_unique<sim::Simulator>(simulated);
    if (std::string error; !simulator->Start(&error)) {
      std::fprintf(stderr, "ornix-flight: cannot start the simulator: %s\n", error.c_str());
      return 2;
    }
    for (const std::string& warning : simulator->warnings())
      std::fprintf(stderr, "ornix-flight: %s\n", warning.c_str());
  }

  App program(vars, options.record);
  program.Show();
  return app.exec();
}

}  // namespace ornix
