/*
 * Writes a locale source that defines only LC_NUMERIC, with a comma decimal point, and compiles it
 * with localedef into a fresh temporary folder. It then points LOCPATH there and switches
 * LC_NUMERIC to it. If any step fails, the constructor returns early with the old locale still
 * set, and Active tells a test whether the switch took effect.
 */
#include "support/comma_locale.h"

#include <sys/wait.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ornix::testing {

CommaDecimalLocale::CommaDecimalLocale() {
  char pattern[] = "/tmp/ornix-locale-XXXXXX";
  // mkdtemp overwrites the XXXXXX in place, so pattern afterwards holds the created folder's name.
  if (!mkdtemp(pattern)) return;
  folder_ = pattern;
  std::ofstream(folder_ + "/comma.src")
      << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3\n"
         "END LC_NUMERIC\n";
  // Only LC_NUMERIC is defined: -c writes the locale despite the other categories' absence, and
  // says so with exit status 1.
  const std::string command =
      "localedef -c -i " + folder_ + "/comma.src -f ANSI_X3.4-1968 " + folder_ + "/comma >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // Status 1 is the expected warning. A status of -1, a signal or any higher exit code returns
  // before previous_ is set, so the destructor restores nothing.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return;
  previous_ = std::setlocale(LC_NUMERIC, nullptr);
  if (const char* path = std::getenv("LOCPATH")) previousPath_ = path;
  setenv("LOCPATH", folder_.c_str(), 1);
  std::setlocale(LC_NUMERIC, "comma");
}

CommaDecimalLocale::~CommaDecimalLocale() {
  if (!previous_.empty()) std::setlocale(LC_NUMERIC, previous_.c_str());
  if (previousPath_)
    setenv("LOCPATH", previousPath_->c_str(), 1);
  else
    unsetenv("LOCPATH");
  if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

bool CommaDecimalLocale::Active() const {
  char text[16];
  // This formats through the current C locale, so "1,5" appears only while the comma locale is in
  // effect.
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  return std::string(text) == "1,5";
}

}  // namespace ornix::testing
