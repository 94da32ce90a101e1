/*
 * Stores, names and checks the video-command bindings. ParseMediaBindings and FormatMediaBindings
 * convert between the bindings and "Name=value" lines, which are saved through
 * WriteFileAtomically. MediaBindingItems builds the list the pickers show, and BindingName reads
 * names from it. FlightUseOf and TakeFlightKeys clear any binding that a flight binding already
 * uses. MediaButtonWatch turns joystick button states into one command per press.
 */
#include "input/media_bindings.h"

#include <charconv>
#include <fstream>
#include <iterator>

#include "base/atomic_file.h"

namespace ornix {
namespace {

constexpr std::array<std::string_view, kMediaCommands> kNames{"Record", "Snapshot", "FullScreen"};
constexpr std::array<std::string_view, kMediaCommands> kCaptions{"Record", "Snapshot", "Full Screen"};
// The pad's direction buttons in AxisKeys order: each element's negative direction first.
constexpr std::array<const char*, 8> kDirectionNames{"gaz down",  "gaz up",         "yaw left",
                                                     "yaw right", "pitch backward", "pitch forward",
                                                     "roll left", "roll right"};
constexpr int32_t kHighestKeyCode = 254;

// Accepted values run from -kJoyButtons, the last joystick button, up to key code 254.
bool Valid(int32_t value) { return value >= -kJoyButtons && value <= kHighestKeyCode; }

}  // namespace

const std::vector<ListItem>& MediaBindingItems() {
  // Built once, at the first call.
  static const std::vector<ListItem> items = [] {
    std::vector<ListItem> all = {{"NONE", 0}};
    all.insert(all.end(), ButtonItems().begin() + 1, ButtonItems().end());  // after its own "NONE"
    // F9..F12 are added as codes 120..123.
    for (int f = 9; f <= 12; ++f) all.push_back({"F" + std::to_string(f), 111 + f});
    return all;
  }();
  return items;
}

int MediaBindingItemFor(int32_t binding) {
  const auto& items = MediaBindingItems();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].value == binding) return static_cast<int>(i);
  return -1;
}

std::string BindingName(int32_t binding) {
  const int item = MediaBindingItemFor(binding);
  // A code missing from the list still gets a name: "key " followed by its number.
  return item < 0 ? "key " + std::to_string(binding) : MediaBindingItems()[static_cast<size_t>(item)].text;
}

std::string FlightUseOf(int32_t code, const JoystickSettings& flight) {
  if (code == 0) return {};
  // Directions are searched before actions, so a code used by both is reported as a direction.
  for (size_t k = 0; k < flight.AxisKeys.size(); ++k)
    if (flight.AxisKeys[k] == code) return kDirectionNames[k];
  for (int j = 0; j < kActionCount; ++j)
    if (flight.BtnKeys[j] == code) return kActionCaptions[j];
  return {};
}

std::vector<std::string> TakeFlightKeys(MediaBindings& bindings, const JoystickSettings& flight) {
  std::vector<std::string> taken;
  // A binding of 0 matches nothing in FlightUseOf and is never taken, even though unbound flight
  // slots also hold 0.
  for (size_t c = 0; c < bindings.binding.size(); ++c) {
    const std::string use = FlightUseOf(bindings.binding[c], flight);
    if (use.empty()) continue;
    taken.push_back(BindingName(bindings.binding[c]) + " is no longer " + std::string(kCaptions[c]) +
                    ": it flies " + use + ".");
    bindings.binding[c] = 0;
  }
  return taken;
}

MediaBindings ParseMediaBindings(std::string_view text) {
  MediaBindings bindings;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view value = line.substr(eq + 1);
    int32_t code = 0;
    const auto [at, error] = std::from_chars(value.data(), value.data() + value.size(), code);
    // The value must be the whole text after the first "=". from_chars rejects blanks and a
    // leading "+", so "Record= 120" is skipped and the default stays. A later line for the same
    // name overrides an earlier one.
    if (error != std::errc() || at != value.data() + value.size() || !Valid(code)) continue;
    for (size_t c = 0; c < kNames.size(); ++c)
      if (line.substr(0, eq) == kNames[c]) bindings.binding[c] = code;
  }
  return bindings;
}

std::string FormatMediaBindings(const MediaBindings& bindings) {
  std::string text;
  for (size_t c = 0; c < kNames.size(); ++c)
    text += std::string(kNames[c]) + "=" + std::to_string(bindings.binding[c]) + "\n";
  return text;
}

MediaBindings LoadMediaBindings(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // When the file is missing, the stream has failed, so the text is empty and every default stays.
  return ParseMediaBindings(
      std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

bool SaveMediaBindings(const std::string& path, const MediaBindings& bindings, std::string* error) {
  return WriteFileAtomically(path, FormatMediaBindings(bindings), error);
}

std::vector<MediaCommand> MediaButtonWatch::Pressed(const ButtonStates& states,
                                                    const MediaBindings& bindings) {
  std::vector<MediaCommand> pressed;
  for (size_t c = 0; c < bindings.binding.size(); ++c) {
    const int32_t bound = bindings.binding[c];
    if (bound >= 0) continue;  // a key, or nothing
    // A binding of -n is button n at index n-1: -3 reads states[2].
    const size_t button = static_cast<size_t>(-bound - 1);
    // Only a change from up to down counts. last_ starts with every button up, so a button already
    // down on the first call counts as a press.
    if (states[button] != 0 && last_[button] == 0) pressed.push_back(static_cast<MediaCommand>(c));
  }
  last_ = states;
  return pressed;
}

}  // namespace ornix
