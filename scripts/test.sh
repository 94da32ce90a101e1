#!/usr/bin/env bash
# Sets up, builds and runs every test, in an order that shows a fault early: unit, integration and
# window (offscreen), end-to-end (Xvfb), the two-minute fault soak, then the unit tests once more
# under AddressSanitizer and UndefinedBehaviorSanitizer, the receivers' and the video core's tests
# under ThreadSanitizer and every parser's fuzzer for 10 s. The sanitizer unit tests and the
# fuzzers share the core-only clang tree of the `sanitize` preset (CMakePresets.json), where Qt
# and SDL are not even searched for: it fails when the core needs them.
# Once the release tree is built, the soak and the sanitizers (built, then run) go on in the
# background beside the tests, which mostly wait; their results follow the tests'. The benchmarks
# are left out of the build (scripts/bench.sh builds and runs them).
# Everything runs in a private network namespace with only loopback (scripts/isolated.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc)
soak='^e2e\.FaultSoakLeavesResourcesFlat$'
logs=build/test-logs
phase() { echo "== $* (at $((SECONDS / 60)) min $((SECONDS % 60)) s)"; }

# Each background job is a process group of its own, so a failure stops it with all it started.
background=()
trap 'for pid in "${background[@]}"; do kill -- "-$pid" 2>/dev/null || true; done' EXIT
trap 'exit 130' INT TERM
in_background() {  # log-file command...
  set -m
  "${@:2}" >"$1" 2>&1 &
  set +m
  background+=($!)
}
# Shows a background job's log once it ends; stops the test command when the job failed.
report() {  # pid log-file
  local status=0
  wait "$1" || status=$?
  cat "$2"
  [ "$status" -eq 0 ] || exit "$status"
}
# Runs a command with its output in a log file, shown only when the command fails.
quietly() {  # log-file command...
  "${@:2}" >"$1" 2>&1 || { cat "$1"; return 1; }
}
# Niced: the tests in the foreground come first.
sanitizers() {
  cmake --preset sanitize >/dev/null
  quietly "$logs/sanitize-build.log" nice -n 10 cmake --build build-sanitize -j "$jobs" \
    --target ornix_unit_tests ornix_fuzzers
  phase "unit tests of the core-only build under AddressSanitizer and UndefinedBehaviorSanitizer"
  quietly "$logs/sanitize-unit.log" nice -n 10 ./scripts/isolated.sh ctest --test-dir build-sanitize \
    -j "$jobs" --output-on-failure -L unit
  grep "tests passed" "$logs/sanitize-unit.log"
  phase "receiver and video core tests under ThreadSanitizer"
  nice -n 10 ./scripts/tsan.sh build-tsan
  phase "every parser under libFuzzer with AddressSanitizer, 10 s each"
  nice -n 10 ./scripts/fuzz.sh 10 sanitize | tail -n 1
}

phase "release build"
# Line tables are all a failing test's backtrace needs; full debugging information costs a fifth of
# the build. The test programs share precompiled GoogleTest and Qt headers.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DORNIX_BENCH=OFF -DORNIX_TEST_PCH=ON >/dev/null
cmake --build build -j "$jobs"
mkdir -p "$logs"
in_background "$logs/soak.log" ./scripts/isolated.sh ctest --test-dir build --output-on-failure -R "$soak"
soak_job=$!
in_background "$logs/sanitizers.log" sanitizers
sanitizers_job=$!

phase "unit tests"
./scripts/isolated.sh ctest --test-dir build -j "$jobs" --output-on-failure -L unit
phase "integration and window tests"
./scripts/isolated.sh ctest --test-dir build -j "$jobs" --output-on-failure -L 'integration|window'
phase "end-to-end tests"
./scripts/isolated.sh ./scripts/with-xvfb.sh ctest --test-dir build -j "$jobs" --output-on-failure -L e2e -E "$soak"
phase "the fault soak, begun after the build"
report "$soak_job" "$logs/soak.log"
phase "the sanitizers, begun after the build"
report "$sanitizers_job" "$logs/sanitizers.log"
phase "every test passed"
