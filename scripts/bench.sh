#!/usr/bin/env bash
# Builds and runs every benchmark program (bench/*_bench) in a loopback-only network namespace;
# each prints its own figures (medians, percentiles, ratios against a baseline of the same run).
#   scripts/bench.sh [NAME_FILTER]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# The test command leaves the benchmarks out of this tree; they are built here.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORNIX_BENCH=ON >/dev/null
cmake --build build --target ornix_benchmarks
for bench in build/bench/*_bench; do
  case "$(basename "$bench")" in *"${1:-}"*) ;; *) continue ;; esac
  echo "== $(basename "$bench")"
  QT_QPA_PLATFORM=offscreen ./scripts/isolated.sh "$bench"
done
