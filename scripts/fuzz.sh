#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 into build-fuzz and runs each one for a while, seeded
# from the captured traffic and test texts. Installs nothing (scripts/setup.sh does).
# Usage: scripts/fuzz.sh [seconds-per-target]   (default 60)
# Exits non-zero when a fuzzer finds a crash, a leak, undefined behaviour or a timeout; the input
# that did it is kept in build-fuzz/artifacts/.
set -euo pipefail

seconds="${1:-60}"
case "$seconds" in '' | *[!0-9]*)
  echo "usage: $0 [seconds-per-target]" >&2
  exit 2
  ;;
esac

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$repo/build-fuzz"

cmake -G Ninja -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DORNIX_FUZZ=ON -DORNIX_TESTS=OFF -DORNIX_BENCH=OFF >/dev/null
nice -n 5 ninja -C "$build" ornix_fuzzers >/dev/null

mkdir -p "$build/artifacts"
failed=()
for manifest in "$build"/fuzz/*.fuzzer; do
  name="$(basename "$manifest" .fuzzer)"
  # The corpus grows across runs; seeds are copied in each time (they may have changed).
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  options=()
  while read -r kind path; do
    case "$kind" in
      seed) cp -f "$path" "$corpus/" ;;
      dict) options+=("-dict=$path") ;;
    esac
  done <"$manifest"

  echo "== $name: ${seconds} s"
  if ! nice -n 5 "$build/fuzz/$name" "${options[@]}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" "$corpus" \
    >"$build/$name.log" 2>&1; then
    failed+=("$name")
    tail -n 40 "$build/$name.log" >&2
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$build/$name.log" || true
  grep -E 'cov: [0-9]+' "$build/$name.log" | tail -n 1 || true
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: ${failed[*]} failed (inputs in $build/artifacts, logs in $build/*.log)" >&2
  exit 1
fi
echo "fuzz: every target ran ${seconds} s without a finding"
