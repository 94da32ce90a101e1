/*
 * Builds JSON Lines trace records field by field and appends them to a file under a mutex. A
 * TraceRecord begins with its port and event keys. Each Text, Number or Flag call appends a
 * comma-separated key:value pair. SimTrace::Write wraps those fields with t_ms in braces and
 * flushes the line.
 */
#include "sim/sim_trace.h"

#include <cerrno>
#include <cstring>

namespace ornix::sim {

std::string JsonString(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

TraceRecord::TraceRecord(uint16_t port, std::string_view event) {
  Number("port", port);
  Text("event", event);
}

// The comma goes in only after the first field, so fields() never starts or ends with one.
void TraceRecord::Key(std::string_view key) {
  if (!fields_.empty()) fields_ += ',';
  fields_ += JsonString(key);
  fields_ += ':';
}

TraceRecord& TraceRecord::Text(std::string_view key, std::string_view value) {
  Key(key);
  fields_ += JsonString(value);
  return *this;
}

TraceRecord& TraceRecord::Number(std::string_view key, int64_t value) {
  Key(key);
  fields_ += std::to_string(value);
  return *this;
}

TraceRecord& TraceRecord::Flag(std::string_view key, bool value) {
  Key(key);
  fields_ += value ? "true" : "false";
  return *this;
}

SimTrace::~SimTrace() {
  if (file_ != nullptr) std::fclose(file_);
}

bool SimTrace::Open(const std::string& path, std::string* error) {
  // An empty path counts as success with file_ left null, which makes every Write return without
  // output.
  if (path.empty()) return true;
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) {
    *error = "cannot write the trace file " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void SimTrace::Write(uint64_t tMs, const TraceRecord& record) {
  std::lock_guard lock(mutex_);
  if (file_ == nullptr) return;
  std::fprintf(file_, "{\"t_ms\":%llu,%s}\n", static_cast<unsigned long long>(tMs), record.fields().c_str());
  std::fflush(file_);
}

}  // namespace ornix::sim
