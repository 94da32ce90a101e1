/*
 * Validates host text with inet_pton, which needs a NUL-terminated copy.
 */
#include "link/drone_endpoints.h"

#include <arpa/inet.h>

namespace ornix {

bool IsDottedIPv4(std::string_view text) {
  const std::string copy(text);
  in_addr address{};
  return inet_pton(AF_INET, copy.c_str(), &address) == 1;
}

}  // namespace ornix
