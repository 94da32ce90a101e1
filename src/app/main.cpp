// ornix-flight: start-up of the program.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/command_line.h"
#include "app/large_blocks.h"
#include "app/main_form.h"
#include "app/media_controls.h"
#include "app/program_flight_status.h"
#include "app/qt_window_dispatcher.h"
#include "app/settings_folder.h"
#include "app/types_and_vars.h"
#include "base/service_timer.h"
#include "input/desktop_screen_saver.h"
#include "input/joy_form.h"
#include "input/joystick_file.h"
#include "input/sdl_joystick.h"
#include "link/network_manager_quality.h"
#include "link/posix_link_sockets.h"
#include "sim/simulator.h"
#include "video/gstreamer_init.h"
#include "video/video_decoders.h"

namespace {

int Run(int argc, char** argv, const ornix::CommandLineOptions& options) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("ornix-flight");
  QApplication::setApplicationVersion(ORNIX_VERSION);
  // The pilot's separators are read once; from here on the C library formats numbers the same
  // way on every desktop, so nothing we send or save depends on the locale by accident.
  const ornix::NumberFormat format = ornix::NumberFormat::FromLocale();
  std::setlocale(LC_NUMERIC, "C");

  const std::string settings = ornix::ResolveSettingsFolder(
      options.settingsDir, QCoreApplication::applicationDirPath().toStdString(),
      ornix::UserConfigFolder(std::getenv("XDG_CONFIG_HOME"), QDir::homePath().toStdString()));
  ornix::SystemClock clock;
  ornix::DroneEndpoints endpoints;
  endpoints.host = options.droneHost;
  ornix::TypesAndVars vars(clock, format, endpoints, settings);
  vars.batteryWarningPercent = options.batteryWarningPercent;
  // A replayed flight is already logged: watching it again writes no new log.
  if (options.replayFile.empty())
    vars.flightLogFolder =
        ornix::UserDataFolder(std::getenv("XDG_DATA_HOME"), QDir::homePath().toStdString()) +
        "/ornix-flight/flights";
  if (!options.logFile.empty() && !vars.log.Restart(options.logFile, options.logChannels)) {
    std::fprintf(stderr, "ornix-flight: cannot create log file '%s'\n", options.logFile.c_str());
    return 2;
  }

  ornix::InitGStreamer();
  // Before any window: the one modal box of the program, which the pilot reads before flying.
  if (const std::string missing = ornix::CheckVideoDecoders(); !missing.empty())
    QMessageBox::critical(nullptr, "Error", QString::fromStdString(missing).replace('\r', '\n'));
  // --simulate and --replay: the drone is a simulator in this process, on the loopback address.
  std::unique_ptr<ornix::sim::Simulator> simulator;
  if (options.simulate) {
    ornix::sim::SimOptions simulated;
    simulated.replayFile = options.replayFile;
    simulator = std::make_unique<ornix::sim::Simulator>(simulated);
    if (std::string error; !simulator->Start(&error)) {
      std::fprintf(stderr, "ornix-flight: cannot start the simulator: %s\n", error.c_str());
      return 2;
    }
    for (const std::string& warning : simulator->warnings())
      std::fprintf(stderr, "ornix-flight: %s\n", warning.c_str());
  }
  // Pilot input: the first joystick, the keyboard and the pad, run by one timer. It outlives the
  // main window, whose pad and key hook hold on to it.
  ornix::SdlJoystick joystick;
  if (const auto error = joystick.AddGamepadMappings(settings + "/" + ornix::kGamepadMappingsFile))
    std::fprintf(stderr, "ornix-flight: %s\n", error->c_str());  // SDL's own mappings still work
  ornix::DesktopScreenSaver screenSaver;
  ornix::ProgramFlightStatus flightStatus(vars);
  ornix::PilotInput input(clock, joystick, vars.link.channel, vars.log, format, flightStatus, screenSaver);

  ornix::PosixLinkSockets sockets(vars.endpoints, ornix::WindowThreadDispatcher());
  ornix::TMainForm MainForm(vars, sockets, ornix::MakeWifiReader({}));
  if (options.record) MainForm.Media()->RecordFromVideoStart();
  const std::string joystickFile = settings + "/" + ornix::kDefaultJoystickFile;
  if (const auto error = ornix::InstallDefaultJoystickFile(joystickFile))
    std::fprintf(stderr, "ornix-flight: %s\n", error->c_str());  // flying with the mouse still works
  ornix::TJoyForm JoyForm(input, joystickFile, format, &MainForm);
  MainForm.AttachPilotInput(input, &JoyForm);
  ornix::ServiceTimer inputTimer(input);
  MainForm.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  ornix::MapLargeBlocksOnTheirOwn();
  std::vector<std::string> args(argv + 1, argv + argc);
  const ornix::CommandLineResult parsed = ornix::ParseCommandLine(args);
  if (!parsed.options) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options->help) {
    std::fputs(ornix::UsageText().c_str(), stdout);
    return 0;
  }
  if (parsed.options->version) {
    std::printf("ornix-flight %s\n", ORNIX_VERSION);
    return 0;
  }
  return Run(argc, argv, *parsed.options);
}
