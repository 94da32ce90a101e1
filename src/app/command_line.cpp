/*
 * Turns the argument list into CommandLineOptions or a one-line error. Each option's value is
 * checked as it is read, and the first bad one ends the parse. Combinations of options are checked
 * only after the loop, so their order does not matter. Any argument that is not a known option is
 * an error, so the list must not hold the program's name. UsageText is the help text printed for
 * --help.
 */
#include "app/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>

#include "base/debug_log.h"
#include "link/drone_endpoints.h"

namespace ornix {
namespace {

// A whole decimal number within [low, high].
std::optional<unsigned> ParseNumber(const std::string& text, unsigned low, unsigned high) {
  unsigned value = 0;
  // The end check rejects trailing text: "20%" parses 20 but stops at '%', so it fails. An empty
  // string, a sign, or a number too large for unsigned also fails here.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

bool IsWritableFolder(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links. The path must be a directory, and access checks write permission
  // for the real user; an empty path fails stat.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(path.c_str(), W_OK) == 0;
}

}  // namespace

std::string UsageText() {
  return "Usage: ornix-flight [OPTION]...\n"
         "Fly an Ornix drone from this computer with a joystick, the keyboard or the on-screen pad:\n"
         "live video with a flight-data panel, telemetry, the drone's flight and video settings, raw\n"
         "protocol commands, a flight log and a traffic log.\n"
         "\n"
         "  --drone ADDRESS       IPv4 address of the drone (default 192.168.1.1)\n"
         "  --simulate            fly the built-in simulator on 127.0.0.1 instead of a drone\n"
         "  --replay FLIGHTLOG    watch a past flight: the built-in simulator plays its log back,\n"
         "                        telemetry and the video recorded during it (no new flight log)\n"
         "  --settings-dir DIR    folder of the settings files (default: the program's folder when\n"
         "                        writable, otherwise $XDG_CONFIG_HOME/ornix-flight)\n"
         "  --log FILE            write the debug log to FILE from start-up\n"
         "  --log-channels MASK   channels of that log, 1..31: 1 joystick, 2 UDP 5556 out,\n"
         "                        4 UDP 5554 in, 8 TCP 5559 settings, 16 TCP 5555 video (default 31)\n"
         "  --battery-warning PERCENT\n"
         "                        warn below this battery level, 1..100 (default 20); the drone's own\n"
         "                        low-battery flag warns too, and below 10 the warning stays on\n"
         "  --record              record the live video from its start, as F9 does, to the videos\n"
         "                        folder's ornix-flight sub-folder\n"
         "  --help                show this help and exit\n"
         "  --version             show the version and exit\n"
         "\n"
         "Flying: the first game joystick (plugged in before or while the program runs), bound keys\n"
         "and the on-screen pad, while \"Start Control\" is on. Bindings, calibration, the release\n"
         "delay, the dead zone and the combined-yaw mix are set in the Joystick window and saved to\n"
         "joydefault.par in the settings folder.\n"
         "\n"
         "Video: F9 starts and stops recording it, F8 saves a snapshot of the picture, F11 or a\n"
         "double-click shows it full screen (Esc leaves). The Video Keys window binds them to other\n"
         "keys or to joystick buttons (mediakeys.ini in the settings folder).\n";
}

CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
  CommandLineOptions options;
  bool droneGiven = false;
  bool channelsGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Consumes the next argument whatever it is, moving i past it so the loop does not read it as
    // an option: "--log --record" makes "--record" the log file name.
    const auto needsValue = [&](std::string& value) {
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    std::string value;
    // --help does not end the parse, so a later bad option still produces an error. A repeated
    // option simply overwrites its earlier value.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--simulate") {
      options.simulate = true;
    } else if (arg == "--replay") {
      if (!needsValue(value) || value.empty())
        return {std::nullopt, "ornix-flight: --replay needs a flight log"};
      options.replayFile = value;
      // A replay always runs on the built-in simulator.
      options.simulate = true;
    } else if (arg == "--record") {
      options.record = true;
    } else if (arg == "--drone") {
      if (!needsValue(value)) return {std::nullopt, "ornix-flight: --drone needs an address"};
      if (!IsDottedIPv4(value))
        return {std::nullopt,
                "ornix-flight: invalid drone address '" + value + "' (expected IPv4, e.g. 192.168.1.1)"};
      options.droneHost = value;
      droneGiven = true;
    } else if (arg == "--settings-dir") {
      if (!needsValue(value)) return {std::nullopt, "ornix-flight: --settings-dir needs a folder"};
      if (!IsWritableFolder(value))
        return {std::nullopt,
                "ornix-flight: settings folder '" + value + "' does not exist or is not writable"};
      options.settingsDir = value;
    } else if (arg == "--log") {
      if (!needsValue(value) || value.empty()) return {std::nullopt, "ornix-flight: --log needs a file name"};
      options.logFile = value;
    } else if (arg == "--log-channels") {
      if (!needsValue(value)) return {std::nullopt, "ornix-flight: --log-channels needs a mask"};
      // 0 is accepted as a mask; the upper bound is kLogAllChannels.
      const auto mask = ParseNumber(value, 0, kLogAllChannels);
      if (!mask)
        return {std::nullopt, "ornix-flight: invalid log channel mask '" + value + "' (expected 0..31)"};
      options.logChannels = static_cast<uint8_t>(*mask);
      channelsGiven = true;
    } else if (arg == "--battery-warning") {
      if (!needsValue(value)) return {std::nullopt, "ornix-flight: --battery-warning needs a percentage"};
      // Example: "0", "101" or "1.5" are all rejected.
      const auto percent = ParseNumber(value, 1, 100);
      if (!percent)
        return {std::nullopt, "ornix-flight: invalid battery warning '" + value + "' (expected 1..100)"};
      options.batteryWarningPercent = *percent;
    } else {
      return {std::nullopt, "ornix-flight: unknown option '" + arg + "' (see --help)"};
    }
  }
  // Only an explicit --drone counts, not the default host. The message names --replay when a
  // replay file was given, since that option also set simulate.
  if (options.simulate && droneGiven)
    return {std::nullopt, std::string("ornix-flight: ") +
                              (options.replayFile.empty() ? "--simulate" : "--replay") +
                              " and --drone exclude each other"};
  // A channel mask only applies to a log file started from the command line.
  if (channelsGiven && options.logFile.empty())
    return {std::nullopt, "ornix-flight: --log-channels needs --log FILE"};
  // Set last, after the conflict check, so the loopback host never collides with an explicit
  // --drone.
  if (options.simulate) options.droneHost = "127.0.0.1";
  // An empty error marks success.
  return {options, {}};
}

}  // namespace ornix
