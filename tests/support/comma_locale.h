#pragma once
// A locale whose decimal separator is "," (as German or French has it), compiled with localedef
// into a temporary folder: the machines that run the tests need no locale of their own.

#include <optional>
#include <string>

namespace ornix::testing {

// While it lives, LC_NUMERIC is that locale; then it is what it was before.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale();
  ~CommaDecimalLocale();
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  // The C library formats 1.5 as "1,5" now.
  bool Active() const;

 private:
  std::string folder_;
  std::string previous_;
  std::optional<std::string> previousPath_;  // LOCPATH before
};

}  // namespace ornix::testing
