/*
 * Keeps the configuration as a vector in dump order, searched linearly by exact key. Set passes
 * each value through Canonical into one written form per type, so Dump and the typed getters only
 * ever see that form. The getters answer 0, false or an empty string for an unknown key.
 */
#include "sim/config_store.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "sim/at_command.h"

namespace ornix::sim {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Characters go through unsigned char because std::toupper needs a non-negative value.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::optional<double> ParseDouble(std::string_view text) {
  double value = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  // Refuses empty text and trailing characters; from_chars also refuses a leading plus sign and
  // accepts inf and nan, which isfinite then refuses.
  if (error != std::errc() || end != last || text.empty() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The value in the drone's written form, or nothing when it does not fit the key's type.
std::optional<std::string> Canonical(ConfigType type, std::string_view value) {
  switch (type) {
    case ConfigType::Integer: {
      const auto number = ParseInteger(value);
      // Example: +0042 is stored as 42; 2147483648 is out of range and refused.
      if (!number || *number < INT32_MIN || *number > INT32_MAX) return std::nullopt;
      return std::to_string(*number);
    }
    case ConfigType::Float: {
      const auto number = ParseDouble(value);
      if (!number) return std::nullopt;
      // For example 0.5 becomes 5.0000000e-01.
      return FormatConfigFloat(*number);
    }
    case ConfigType::Boolean:
      if (EqualsIgnoringCase(value, "TRUE")) return std::string("TRUE");
      if (EqualsIgnoringCase(value, "FALSE")) return std::string("FALSE");
      return std::nullopt;
    case ConfigType::Text:
      // A line feed would split the dump line in two.
      if (value.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
      return std::string(value);
  }
  return std::nullopt;
}

}  // namespace

std::string FormatConfigFloat(double value) {
  char text[32];
  // %.7e gives eight significant digits, one before the point and seven after, and always an
  // exponent.
  std::snprintf(text, sizeof text, "%.7e", value);
  return text;
}

ConfigStore::ConfigStore() : entries_(DefaultConfigEntries()) {}

const ConfigEntry* ConfigStore::Find(std::string_view key) const {
  for (const ConfigEntry& entry : entries_)
    if (entry.key == key) return &entry;
  return nullptr;
}

ConfigEntry* ConfigStore::Find(std::string_view key) {
  for (ConfigEntry& entry : entries_)
    if (entry.key == key) return &entry;
  return nullptr;
}

ConfigSetResult ConfigStore::Set(std::string_view key, std::string_view value) {
  ConfigEntry* found = Find(key);
  if (found == nullptr) return ConfigSetResult::UnknownKey;
  auto canonical = Canonical(found->type, value);
  // On either failure the stored value stays as it was.
  if (!canonical) return ConfigSetResult::BadValue;
  found->value = std::move(*canonical);
  return ConfigSetResult::Applied;
}

int64_t ConfigStore::Integer(std::string_view key) const {
  const ConfigEntry* entry = Find(key);
  // A stored value that is not a plain integer, such as a float key's exponent form, also gives 0.
  return entry ? ParseInteger(entry->value).value_or(0) : 0;
}

double ConfigStore::Float(std::string_view key) const {
  const ConfigEntry* entry = Find(key);
  return entry ? ParseDouble(entry->value).value_or(0.0) : 0.0;
}

bool ConfigStore::Boolean(std::string_view key) const {
  const ConfigEntry* entry = Find(key);
  // An exact match is enough because Set only stores TRUE or FALSE in capitals.
  return entry && entry->value == "TRUE";
}

std::string ConfigStore::Text(std::string_view key) const {
  const ConfigEntry* entry = Find(key);
  return entry ? entry->value : std::string();
}

std::string ConfigStore::Dump() const {
  std::string text;
  text.reserve(6000);
  for (const ConfigEntry& entry : entries_) {
    text += entry.key;
    text += " = ";
    text += entry.value;
    text += '\n';
  }
  return text;
}

}  // namespace ornix::sim
