#pragma once
// A private Xvfb display for the benchmarks that need real X painting (xcb, not offscreen): the
// program and a plain viewer on one screen pay for the same kind of paint.

#include <sys/types.h>

#include <string>

namespace ornix::bench {

class XDisplay {
 public:
  // Starts Xvfb (1280x800, 24 bits) on a free display number; Name() is empty when it failed.
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  const std::string& Name() const { return name_; }  // ":N"

 private:
  pid_t server_ = -1;
  std::string name_;
};

}  // namespace ornix::bench
