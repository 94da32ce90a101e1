// Video restarts against the simulator: every start builds a fresh source and pipeline, and what
// the previous one held (sockets, the pipeline's bus and its wake-up pipe, decoder buffers) must go
// with it, or a long flight on a poor link ends at the process's descriptor limit.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>

#include "base/debug_log.h"
#include "sim/simulator.h"
#include "support/fake_clock.h"
#include "support/manual_dispatcher.h"
#include "support/process_resources.h"
#include "support/wait_until.h"
#include "video/video_graph.h"
#include "video/video_window.h"

namespace ornix {
namespace {

using namespace std::chrono_literals;
using testing::OpenDescriptors;
using testing::ResidentKilobytes;
using testing::WaitUntil;

TEST(VideoRestart, FiftyRestartsLeaveDescriptorsAndMemoryWhereTheFirstStartLeftThem) {
  sim::SimOptions options;
  options.address = "127.0.4.60";
  sim::Simulator drone(options);
  std::string error;
  ASSERT_TRUE(drone.Start(&error)) << error;

  testing::FakeClock clock;
  DebugLog log{clock, NumberFormat{}};
  testing::ManualDispatcher dispatcher;
  TVideoWindow window;
  window.resize(640, 360);
  window.show();
  VideoGraph graph{window, log};

  // One start: a fresh source connects, the graph completes on the first frame, pictures are
  // decoded and painted.
  const auto startAndShow = [&] {
    const uint64_t painted = window.PaintedCount();
    ASSERT_EQ(graph.BStartVideo("127.0.4.60:5555", dispatcher,
                                [&](SocketEvent code) { graph.WMVideoSocket(code); }),
              "");
    ASSERT_TRUE(WaitUntil(
        [&] {
          dispatcher.RunPending();
          return window.PaintedCount() >= painted + 3;
        },
        20s))
        << "no pictures after a start";
  };

  startAndShow();
  const int descriptors = OpenDescriptors();
  const long memory = ResidentKilobytes();
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    startAndShow();
    if (::testing::Test::HasFatalFailure()) return;
  }
  // The last pipelines are taken down on the graph's worker thread: give it a moment.
  EXPECT_TRUE(WaitUntil([&] { return OpenDescriptors() <= descriptors; }, 5s))
      << OpenDescriptors() << " descriptors open, " << descriptors << " after the first start";
  // Each leaked pipeline held about 2 MB of decoder buffers; allocator noise stays far below.
  EXPECT_LT(ResidentKilobytes() - memory, 16 * 1024) << "from " << memory << " KiB";
  dispatcher.DropAll();
}

}  // namespace
}  // namespace ornix
