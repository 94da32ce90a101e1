/*
 * Turns command datagrams into checked commands. SplitCommandLines yields trimmed lines.
 * ParseAtLine matches each name against the shape table, splits the arguments, and checks the
 * sequence number, the argument count and the integer form. For AT*PCMD_MAG it also runs
 * DecodeProgressive, so every parsed progressive command has finite floats. SequenceGate keeps its
 * own state and is fed the numbers by the caller.
 */
#include "sim/at_command.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace ornix::sim {
namespace {

// argCount counts only the arguments after the sequence number, since ParseAtLine erases that
// field before comparing.
struct CommandShape {
  std::string_view name;
  AtCommandKind kind;
  size_t argCount;
  bool integerArgs;  // every argument must be a signed decimal integer
};

constexpr CommandShape kShapes[] = {
    {"REF", AtCommandKind::Ref, 1, true},
    {"PCMD_MAG", AtCommandKind::PcmdMag, 7, true},
    {"FTRIM", AtCommandKind::Ftrim, 0, true},
    {"CONFIG", AtCommandKind::Config, 2, false},
    {"CONFIG_IDS", AtCommandKind::ConfigIds, 3, false},
    {"CTRL", AtCommandKind::Ctrl, 2, true},
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Comma-separated fields; a field in double quotes may hold commas and loses its quotes.
std::optional<std::vector<std::string>> SplitArguments(std::string_view text) {
  // An empty text still yields one empty field, and a trailing comma adds an empty last one, so 1,
  // gives the fields 1 and an empty one. The text "a,b",3 gives a,b and 3. An unclosed quote, or a
  // closing quote followed by anything but a comma, fails the whole split.
  std::vector<std::string> fields;
  size_t at = 0;
  while (true) {
    std::string field;
    if (at < text.size() && text[at] == '"') {
      const size_t close = text.find('"', at + 1);
      if (close == std::string_view::npos) return std::nullopt;
      field = text.substr(at + 1, close - at - 1);
      at = close + 1;
      if (at < text.size() && text[at] != ',') return std::nullopt;
    } else {
      const size_t comma = text.find(',', at);
      const size_t end = comma == std::string_view::npos ? text.size() : comma;
      field = text.substr(at, end - at);
      at = end;
    }
    fields.push_back(std::move(field));
    if (at >= text.size()) return fields;
    ++at;  // the comma
  }
}

AtParseResult Fail(std::string reason) { return {std::nullopt, std::move(reason)}; }

}  // namespace

std::vector<std::string> SplitCommandLines(std::string_view datagram) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Looping while start <= size also handles the piece after the last carriage return; a datagram
  // ending in one gives a final empty piece, which is dropped.
  while (start <= datagram.size()) {
    size_t end = datagram.find('\r', start);
    if (end == std::string_view::npos) end = datagram.size();
    // Trim also strips line feeds, so CR LF endings leave nothing behind; a line feed in the
    // middle of a line stays in it.
    const std::string_view line = Trim(datagram.substr(start, end - start));
    if (!line.empty()) lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

std::optional<int64_t> ParseInteger(std::string_view text) {
  int64_t value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // std::from_chars takes no leading plus sign, so it is skipped here; a lone + then leaves first
  // == last and is refused, as are values outside int64_t.
  if (!text.empty() && text.front() == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || first == last) return std::nullopt;
  return value;
}

AtParseResult ParseAtLine(std::string_view line) {
  if (line.substr(0, 3) != "AT*") return Fail("not an AT command");
  const std::string_view body = line.substr(3);
  const size_t equals = body.find('=');
  // Without '=' the whole body is the name, so a bare AT*FTRIM is found in the table but then
  // fails for lack of a sequence number.
  const std::string_view name = body.substr(0, equals);

  if (name == "COMWDG") {
    // The watchdog line carries no sequence number; whatever follows "=" is not one.
    return {AtCommand{AtCommandKind::ComWdg, std::nullopt, {}}, {}};
  }
  const CommandShape* shape = nullptr;
  for (const CommandShape& s : kShapes)
    if (s.name == name) shape = &s;
  if (shape == nullptr) return Fail("unknown command " + std::string(name));
  if (equals == std::string_view::npos) return Fail("no sequence number");

  auto fields = SplitArguments(body.substr(equals + 1));
  if (!fields) return Fail("unterminated quoted argument");
  // Example: AT*REF=5,290718208 splits into 5 and 290718208; 5 becomes the sequence number and,
  // once erased, one argument remains, as REF expects.
  const auto seq = ParseInteger((*fields)[0]);
  if (!seq || *seq < 1 || *seq > std::numeric_limits<uint32_t>::max()) return Fail("bad sequence number");
  fields->erase(fields->begin());
  if (fields->size() != shape->argCount)
    return Fail("expected " + std::to_string(shape->argCount) + " arguments, got " +
                std::to_string(fields->size()));
  if (shape->integerArgs) {
    for (const std::string& field : *fields) {
      const auto value = ParseInteger(field);
      // 32-bit words may be written signed or unsigned.
      if (!value || *value < std::numeric_limits<int32_t>::min() ||
          *value > std::numeric_limits<uint32_t>::max())
        return Fail("bad integer argument \"" + field + "\"");
    }
  }
  AtCommand command{shape->kind, static_cast<uint32_t>(*seq), std::move(*fields)};
  if (command.kind == AtCommandKind::PcmdMag && !DecodeProgressive(command))
    return Fail("progressive command value is not a finite float");
  if (command.kind == AtCommandKind::Config && command.args[0].find(':') == std::string::npos)
    return Fail("configuration key without a section");
  return {std::move(command), {}};
}

bool SequenceGate::Accept(uint32_t seq) {
  // Number 1 is always taken and restarts the count; any other must exceed the last taken. With
  // last_ at 7, 8 is taken, 7 is refused, and 1 is taken and sets last_ to 1.
  if (seq != 1 && seq <= last_) return false;
  last_ = seq;
  return true;
}

std::optional<ProgressiveCommand> DecodeProgressive(const AtCommand& command) {
  if (command.kind != AtCommandKind::PcmdMag || command.args.size() < 5) return std::nullopt;
  int64_t words[5];
  for (int i = 0; i < 5; ++i) {
    const auto value = ParseInteger(command.args[i]);
    if (!value) return std::nullopt;
    words[i] = *value;
  }
  // The word is cut to its low 32 bits and reinterpreted, so signed and unsigned forms agree:
  // -1082130432 and 3212836864 are both 0xBF800000, which is -1.0f.
  const auto asFloat = [](int64_t word) { return std::bit_cast<float>(static_cast<uint32_t>(word)); };
  ProgressiveCommand p{static_cast<int32_t>(words[0]), asFloat(words[1]), asFloat(words[2]),
                       asFloat(words[3]), asFloat(words[4])};
  // Any NaN or infinity rejects the command; arguments past the fifth are not decoded.
  if (!std::isfinite(p.roll) || !std::isfinite(p.pitch) || !std::isfinite(p.gaz) || !std::isfinite(p.yaw))
    return std::nullopt;
  return p;
}

}  // namespace ornix::sim
