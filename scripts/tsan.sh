#!/usr/bin/env bash
# Builds the tests of the code that shares memory between threads with ThreadSanitizer (the
# receivers; the video core, whose picture scaling hands bands to a helper thread) and runs them
# in a loopback-only network namespace. Exits non-zero when a test fails or ThreadSanitizer
# reports anything.
# Usage: scripts/tsan.sh [BUILD_DIR]   (default: build-tsan in the checkout, the `tsan` preset of
# CMakePresets.json)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-$repo/build-tsan}")"
tests=(link/receivers_tests video/video_core_tests)

cmake -S "$repo" --preset tsan -B "$build" >/dev/null
nice -n 5 ninja -C "$build" -j2 "${tests[@]##*/}" >/dev/null

for test in "${tests[@]}"; do
  log="$build/tsan-${test##*/}.log"
  status=0
  # Address-space randomisation can put libraries where ThreadSanitizer keeps its shadow memory;
  # setarch -R runs the program without it.
  TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    "$repo/scripts/isolated.sh" setarch "$(uname -m)" -R "$build/tests/$test" >"$log" 2>&1 || status=$?

  if grep -q "ThreadSanitizer" "$log"; then
    grep -A30 "WARNING: ThreadSanitizer" "$log" >&2 || cat "$log" >&2
    echo "tsan: ThreadSanitizer reported a problem in ${test##*/} (full output in $log)" >&2
    exit 1
  fi
  if [ "$status" -ne 0 ]; then
    tail -40 "$log" >&2
    echo "tsan: ${test##*/} failed with status $status (full output in $log)" >&2
    exit "$status"
  fi
  echo "${test##*/}: $(grep -E "^\[  PASSED  \]" "$log")"
done
