#!/usr/bin/env bash
# Sets up, builds (release) and starts ornix-flight. Without arguments it flies the built-in
# simulator; pass options to override, e.g. `scripts/run.sh --drone 192.168.1.1` for a real drone.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORNIX_TESTS=OFF -DORNIX_BENCH=OFF >/dev/null
cmake --build build-release --target ornix-flight ornix-sim
[ $# -eq 0 ] && set -- --simulate
exec ./build-release/src/app/ornix-flight "$@"
