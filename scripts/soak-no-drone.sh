#!/usr/bin/env bash
# Runs ornix-flight against a loopback address where no drone answers and prints its thread count
# and resident memory at the start and at the end, and its CPU meanwhile as a share of one core
# (target < 0.5 %). Threads and memory must stay flat: the link supervisor replaces its telemetry
# receivers every 500 ms for as long as no drone answers.
#
#   scripts/soak-no-drone.sh [SECONDS] [PROGRAM]    (default 600 s, build/src/app/ornix-flight)
#
# With CHECK=1 it exits non-zero when threads grow by more than 2 or memory by more than 8 MiB.
set -euo pipefail
# Run by hand, it makes a loopback-only network namespace of its own.
[ -n "${ORNIX_ISOLATED:-}" ] || exec "$(dirname "$0")/isolated.sh" "$0" "$@"
seconds=${1:-600}
program=${2:-build/src/app/ornix-flight}
address=${SOAK_ADDRESS:-127.0.9.1}

QT_QPA_PLATFORM=offscreen "$program" --drone "$address" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

sample() { awk '/^Threads:/ {t=$2} /^VmRSS:/ {r=$2} END {print t, r}' "/proc/$pid/status"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
sleep 3  # past start-up: windows created, first supervisor ticks done
read -r threads0 rss0 < <(sample)
ticks0=$(cpu_ticks)
echo "start: threads=$threads0 rss_kib=$rss0"
sleep "$seconds"
read -r threads1 rss1 < <(sample)
ticks1=$(cpu_ticks)
echo "end:   threads=$threads1 rss_kib=$rss1 after ${seconds}s"
awk -v t="$((ticks1 - ticks0))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
  'BEGIN { printf "cpu: %.2f %% of one core (%d ticks of 1/%d s)\n", 100 * t / hz / s, t, hz }'
echo "growth: threads=$((threads1 - threads0)) rss_kib=$((rss1 - rss0))"
if [ "${CHECK:-0}" = 1 ]; then
  [ $((threads1 - threads0)) -le 2 ] && [ $((rss1 - rss0)) -le 8192 ] || { echo "soak: resources grew" >&2; exit 1; }
fi
