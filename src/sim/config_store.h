#pragma once
// The drone's configuration: every key with its type and value, changed by AT*CONFIG and written
// out whole as the text dump the ground station reads.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ornix::sim {

enum class ConfigType { Integer, Float, Boolean, Text };

struct ConfigEntry {
  std::string key;  // "section:name"
  ConfigType type;
  std::string value;  // always in the drone's own written form
};

enum class ConfigSetResult { Applied, UnknownKey, BadValue };

class ConfigStore {
 public:
  ConfigStore();  // the factory defaults

  ConfigSetResult Set(std::string_view key, std::string_view value);

  int64_t Integer(std::string_view key) const;
  double Float(std::string_view key) const;
  bool Boolean(std::string_view key) const;
  std::string Text(std::string_view key) const;

  // "section:name = value" lines, each ended by a line feed, in the drone's order.
  std::string Dump() const;
  const std::vector<ConfigEntry>& entries() const { return entries_; }

 private:
  const ConfigEntry* Find(std::string_view key) const;
  ConfigEntry* Find(std::string_view key);
  std::vector<ConfigEntry> entries_;
};

// The factory table, in dump order.
std::vector<ConfigEntry> DefaultConfigEntries();

// A float in the drone's written form, e.g. 2.0943952e-01.
std::string FormatConfigFloat(double value);

}  // namespace ornix::sim
