// Arbitrary bytes as telemetry datagrams: the decoder must never read outside a datagram, never
// hit undefined behaviour, and always hand the window a usable heading and arrow.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "base/clock.h"
#include "base/debug_log.h"
#include "fuzz_check.h"
#include "link/navdata.h"

using ornix::fuzz::Check;

namespace {

void CheckShown(const std::optional<ornix::NavIndicators>& shown) {
  if (!shown) return;
  Check(!shown->northArrow.empty());
  Check(shown->osd.heading >= 0 && shown->osd.heading <= 360);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ornix::SystemClock clock;
  static ornix::DebugLog log(clock, ornix::NumberFormat{});  // no file: lines cost nothing
  uint32_t lastNavdataTick = 0;
  ornix::NavdataDecoder decoder(lastNavdataTick, log, ornix::NumberFormat{',', ':'});
  const std::span<const uint8_t> datagram(data, size);

  // Decoded, then throttled, then decoded again over the state the first one left.
  CheckShown(decoder.HandleDatagram(datagram, 1000));
  Check(!decoder.HandleDatagram(datagram, 1050));
  const auto again = decoder.HandleDatagram(datagram, 1200);
  CheckShown(again);
  Check(again.has_value() == (lastNavdataTick == 1200));

  // The same bytes walked as options from every start, as a datagram of any layout would be.
  ornix::NavdataState state;
  for (size_t position = 0; position <= size && position < 64; ++position)
    ornix::WalkNavdataOptions(datagram, position, state);
  return 0;
}
