// ornix-flight: the command line, then the program (app/app.h).
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"
#include "app/large_blocks.h"

int main(int argc, char** argv) {
  // This has to run before anything starts a thread, so it comes first.
  ornix::MapLargeBlocksOnTheirOwn();
  std::vector<std::string> args(argv + 1, argv + argc);
  const ornix::CommandLineResult parsed = ornix::ParseCommandLine(args);
  // A parse failure prints the error and exits with status 2. Help and version print and exit with
  // 0, without starting the program.
  if (!parsed.options) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options->help) {
    std::fputs(ornix::UsageText().c_str(), stdout);
    return 0;
  }
  if (parsed.options->version) {
    std::printf("ornix-flight %s\n", ORNIX_VERSION);
    return 0;
  }
  return ornix::RunApp(argc, argv, *parsed.options);
}
