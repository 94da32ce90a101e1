#pragma once
// The simulator's trace: JSON Lines, one object per event, each with the milliseconds since start
// (t_ms), the port it concerns (0 for the drone as a whole) and the event's name.

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace ornix::sim {

class TraceRecord {
 public:
  TraceRecord(uint16_t port, std::string_view event);

  TraceRecord& Text(std::string_view key, std::string_view value);
  TraceRecord& Number(std::string_view key, int64_t value);
  TraceRecord& Flag(std::string_view key, bool value);

  // The fields after t_ms, without braces: "port":5556,"event":"command",...
  const std::string& fields() const { return fields_; }

 private:
  void Key(std::string_view key);
  std::string fields_;
};

// JSON string literal of arbitrary bytes: quotes, backslashes, control and non-ASCII bytes escaped,
// so the trace stays valid whatever arrived on the wire.
std::string JsonString(std::string_view bytes);

class SimTrace {
 public:
  SimTrace() = default;
  ~SimTrace();
  SimTrace(const SimTrace&) = delete;
  SimTrace& operator=(const SimTrace&) = delete;

  // An empty path leaves the trace off.
  bool Open(const std::string& path, std::string* error);
  bool enabled() const { return file_ != nullptr; }
  // Thread-safe; each record is flushed so the file can be followed while the simulator runs.
  void Write(uint64_t tMs, const TraceRecord& record);

 private:
  std::mutex mutex_;
  FILE* file_ = nullptr;
};

}  // namespace ornix::sim
