/*
 * Reads this process's resident memory and open descriptor count from /proc; each returns -1 when
 * its file or directory cannot be opened.
 */
#include "support/process_resources.h"

#include <dirent.h>

#include <cstdio>

namespace ornix::testing {

long ResidentKilobytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  // Stays -1 when no VmRSS line is found.
  long kb = -1;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmRSS: %ld", &kb) == 1) break;
  std::fclose(status);
  return kb;
}

int OpenDescriptors() {
  DIR* fds = ::opendir("/proc/self/fd");
  if (!fds) return -1;
  int count = 0;
  while (const dirent* entry = ::readdir(fds)) count += entry->d_name[0] != '.';
  ::closedir(fds);
  return count - 1;  // the directory's own
}

}  // namespace ornix::testing
