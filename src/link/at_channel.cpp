/*
 * Turns command templates into numbered AT lines and sends them on the command socket.
 * NumberTemplate writes the sequence number into each "#", SendCmd sends the line and advances the
 * number, and SendConfigCmd puts an identifiers line in front first.
 */
#include "link/at_channel.h"

namespace ornix {

std::string NumberTemplate(std::string_view commandTemplate, uint32_t number) {
  const std::string digits = std::to_string(number);
  std::string line;
  line.reserve(commandTemplate.size() + 8);
  for (char c : commandTemplate) {
    if (c == '#')
      line += digits;
    else
      line += c;
  }
  return line;
}

void AtChannel::SendCmd(std::string_view commandTemplate) {
  const std::string line = NumberTemplate(commandTemplate, CmdSeq) + '\r';
  if (CmdSocket) {
    CmdSocket->SendText(line);
    ++CmdSeq;
    if (onSent) onSent(line);
  }
  log_(kLogUdp5556Out, "U5556o : CMD=" + line);
}

void AtChannel::SendConfigCmd(std::string_view commandTemplate) {
  // With CmdSeq at 7, the identifiers line gets 7 and the template 8, and SendCmd then leaves
  // CmdSeq at 9 when a socket exists, or at 8 when none does.
  std::string lines = "AT*CONFIG_IDS=" + std::to_string(CmdSeq) + ",\"" + kSessionId + "\",\"" + kProfileId +
                      "\",\"" + kApplicationId + "\"\r";
  ++CmdSeq;
  lines += NumberTemplate(commandTemplate, CmdSeq);
  SendCmd(lines);
}

}  // namespace ornix
