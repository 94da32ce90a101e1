#!/usr/bin/env bash
# Sets up, builds and runs every test: unit, integration, window (offscreen) and end-to-end
# (Xvfb). The unit tests run once more under AddressSanitizer and UndefinedBehaviorSanitizer, in a
# core-only build where Qt and SDL are not even searched for: it fails when the core needs them.
# The receivers' tests run once more under ThreadSanitizer, and every parser's fuzzer runs briefly.
# Everything runs in a private network namespace with only loopback, where the machine allows it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORNIX_SANITIZE=ON -DORNIX_CORE_ONLY=ON >/dev/null
cmake --build build-asan -j "$jobs" --target ornix_unit_tests

# Runs its arguments with only the loopback interface reachable.
isolated() {
  if unshare -n true 2>/dev/null; then
    unshare -n sh -c 'ip link set lo up && exec "$@"' isolated "$@"
  else
    echo "test.sh: cannot create a network namespace here; running on the host network (tests use loopback only)" >&2
    "$@"
  fi
}

echo "== unit tests of the core-only build under AddressSanitizer and UndefinedBehaviorSanitizer"
isolated ctest --test-dir build-asan -L unit -j "$jobs" --output-on-failure

echo "== receiver tests under ThreadSanitizer"
./scripts/tsan-receivers.sh build-tsan

echo "== every parser under libFuzzer with AddressSanitizer, 10 s each"
./scripts/fuzz.sh 10 | tail -1

echo "== all tests"
isolated ./scripts/with-xvfb.sh ctest --test-dir build -j "$jobs" --output-on-failure
