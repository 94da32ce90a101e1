#!/usr/bin/env bash
# Builds the libFuzzer targets in a core-only clang-14 tree of CMakePresets.json and runs each one
# for a while in a loopback-only network namespace, one per processor at a time, seeded from the
# captured traffic and test texts. Installs nothing (scripts/setup.sh does).
# Usage: scripts/fuzz.sh [seconds-per-target [PRESET]]   (default 60 s, the `fuzz` preset in
# build-fuzz/; the test command's short runs take `sanitize`, the unoptimised tree it shares with
# the sanitizer unit tests)
# Exits non-zero when a fuzzer finds a crash, a leak, undefined behaviour or a timeout; the input
# that did it is kept in the tree's artifacts/.
set -euo pipefail

seconds="${1:-60}"
preset="${2:-fuzz}"
case "$seconds" in '' | *[!0-9]*)
  echo "usage: $0 [seconds-per-target [PRESET]]" >&2
  exit 2
  ;;
esac

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$repo/build-$preset"  # every preset's binaryDir

cmake -S "$repo" --preset "$preset" >/dev/null
nice -n 5 ninja -C "$build" ornix_fuzzers >/dev/null

mkdir -p "$build/artifacts"
# Runs one fuzzer; its output goes to the tree's NAME.log, its exit status to NAME.status.
fuzz() {  # name
  local name=$1 corpus="$build/corpus/$1" options=() status=0
  # The corpus grows across runs; seeds are copied in each time (they may have changed).
  mkdir -p "$corpus"
  while read -r kind path; do
    case "$kind" in
      seed) cp -f "$path" "$corpus/" ;;
      dict) options+=("-dict=$path") ;;
    esac
  done <"$build/fuzz/$name.fuzzer"
  nice -n 5 "$repo/scripts/isolated.sh" "$build/fuzz/$name" "${options[@]}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" "$corpus" \
    >"$build/$name.log" 2>&1 || status=$?
  echo "$status" >"$build/$name.status"
}

# One fuzzer per processor at a time: each is a single thread.
names=()
for manifest in "$build"/fuzz/*.fuzzer; do
  names+=("$(basename "$manifest" .fuzzer)")
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  fuzz "${names[-1]}" &
done
wait

failed=()
for name in "${names[@]}"; do
  echo "== $name: ${seconds} s"
  if [ "$(cat "$build/$name.status")" != 0 ]; then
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
