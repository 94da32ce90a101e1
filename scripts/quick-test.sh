#!/usr/bin/env bash
# The inner loop: builds what the unit and window tests need in the release tree (build/) and runs
# them in a loopback-only network namespace; under a minute once the tree is built. Arguments go
# to ctest, e.g. `scripts/quick-test.sh -R Joystick`. scripts/test.sh runs everything.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target ornix_unit_tests ornix_window_tests
exec ./scripts/isolated.sh ctest --test-dir build -j "$(nproc)" --output-on-failure -L 'unit|window' "$@"
