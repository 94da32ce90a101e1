#!/usr/bin/env bash
# Builds and runs every benchmark program (bench/*_bench) in a loopback-only network namespace;
# each prints its own figures (medians, percentiles, ratios against a baseline of the same run).
#   scripts/bench.sh [NAME_FILTER]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target ornix_benchmarks
for bench in build/bench/*_bench; do
  case "$(basename "$bench")" in *"${1:-}"*) ;; *) continue ;; esac
  echo "== $(basename "$bench")"
  unshare -n sh -c 'ip link set lo up && QT_QPA_PLATFORM=offscreen exec "$0"' "$bench"
done
