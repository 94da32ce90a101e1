// Arbitrary text as a flight log (the plot opens any file; the simulator replays any file): the
// reader must end, never hit undefined behaviour, and every sample it took in must come back the
// same when written as a line and read again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/flight_log_format.h"
#include "fuzz_check.h"

using ornix::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ornix::FlightLogContents log = ornix::ReadFlightLog(text);
  for (const ornix::FlightRecording& recording : log.recordings) Check(!recording.path.empty());
  for (const ornix::FlightSample& sample : log.samples) {
    // The line rounds the readings; written again, the rounded sample reads back as it is.
    const std::string line = ornix::FormatFlightSample(sample);
    const ornix::FlightLogContents once = ornix::ReadFlightLog(line);
    Check(once.samples.size() == 1 && once.samples[0].ms == sample.ms &&
          once.samples[0].state == sample.state && once.samples[0].battery == sample.battery &&
          once.samples[0].altitudeMm == sample.altitudeMm);
    Check(ornix::FormatFlightSample(once.samples[0]) == line);
  }
  return 0;
}
