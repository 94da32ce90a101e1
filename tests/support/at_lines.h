#pragma once
// Command lines read back from the wire as the templates they were sent from.

#include <cctype>
#include <string>

namespace ornix::testing {

// "AT*PCMD_MAG=17,1,...\r" -> "AT*PCMD_MAG=#,1,...": the sequence number and the line end go.
inline std::string Unnumbered(const std::string& line) {
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return line;
  size_t end = equals + 1;
  while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
  std::string text = line.substr(0, equals + 1) + "#" + line.substr(end);
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

}  // namespace ornix::testing
