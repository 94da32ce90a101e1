// Video restarts against the simulator: every start builds a fresh source and pipeline, and what
// the previous one held (sockets, the pipeline's bus and its wake-up pipe, decoder buffers) must go
// with it, or a long flight on a poor link ends at the process's descriptor limit.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "base/debug_log.h"
#include "sim/simulator.h"
#include "support/fake_clock.h"
#include "support/manual_dispatcher.h"
#include "support/process_resources.h"
#include "video/video_graph.h"
#include "video/video_window.h"

namespace ornix {
namespace {

using namespace std::chrono_literals;
using testing::OpenDescriptors;
using testing::ResidentKilobytes;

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
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (window.PaintedCount() < painted + 3 && std::chrono::steady_clock::now() < until) {
      dispatcher.RunPending();
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_GE(window.PaintedCount(), painted + 3) << "no pictures after a start";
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
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (OpenDescriptors() > descriptors && std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_LE(OpenDescriptors(), descriptors);
  // Each leaked pipeline held about 2 MB of decoder buffers; allocator noise stays far below.
  EXPECT_LT(ResidentKilobytes() - memory, 16 * 1024) << "from " << memory << " KiB";
  dispatcher.DropAll();
}

}  // namespace
}  // namespace ornix
