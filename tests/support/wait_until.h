#pragma once
// Waiting for what another thread, a process or the event loop does. A test waits for the event it
// expects, never for a fixed time: the wait ends as soon as it happens, and the timeout only bounds
// a failing test.

#include <chrono>
#include <functional>

namespace ornix::testing {

// Polls `done` until it is true or `timeout` passes; returns `done()`. Between polls it runs the
// waiting pump (the window tests' main sets one that runs the Qt event loop of the test thread, so
// timers, queued signals and D-Bus replies go on while a window test waits) and sleeps briefly.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Sets what WaitUntil runs between polls; nothing by default.
void SetWaitPump(std::function<void()> pump);

}  // namespace ornix::testing
