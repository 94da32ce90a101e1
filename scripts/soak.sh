#!/usr/bin/env bash
# Fault soak: ornix-flight flies ornix-sim while the simulator's faults cycle, phase after phase:
# telemetry silence, drone restarts, garbage, empty and lost telemetry, short, binary and endless
# configuration dumps, split and merged video frames, random video payloads, TCP resets, with a
# clean phase every few phases. Each phase is a fresh simulator process started after a gap long
# enough for the program to notice the drone is gone, so every phase begins with a reconnection.
# At the end it prints: crashes; descriptors, threads and resident memory after the first clean
# phase and at the end; the reconnection times (drone back -> decoded telemetry, -> video stream);
# per phase the program's CPU and log growth; frames lost and the median latency in the clean
# phases (from the video statistics line); resident memory at the end of each clean phase
# (rss-clean.txt) and its growth per hour once warmed up (endpoints and least-squares slope).
#
#   scripts/soak.sh [MINUTES]     (default 60)
#
# Environment: SOAK_SECONDS (overrides MINUTES), SOAK_PHASE (seconds per phase, default 40),
# SOAK_PHASES (names of the fault phases to cycle, default all), SOAK_WARMUP (seconds before the
# memory growth is measured, default 300), SOAK_ADDRESS (default 127.0.9.60), SOAK_DIR (logs and traces; default a new temporary folder),
# PROGRAM and SIM (default build/src/app/ornix-flight and build/src/sim/ornix-sim), CHECK=1 (exit
# status 1 when the program crashed or its descriptors, threads or memory did not stay flat).
# Only the loopback address is ever used.
set -euo pipefail
# Run by hand, it makes a loopback-only network namespace of its own.
[ -n "${ORNIX_ISOLATED:-}" ] || exec "$(dirname "$0")/isolated.sh" "$0" "$@"
cd "$(dirname "$0")/.."

minutes=${1:-60}
case "$minutes" in '' | *[!0-9]*)
  echo "usage: $0 [minutes]" >&2
  exit 2
  ;;
esac
seconds=${SOAK_SECONDS:-$((minutes * 60))}
phase=${SOAK_PHASE:-40}
address=${SOAK_ADDRESS:-127.0.9.60}
program=${PROGRAM:-build/src/app/ornix-flight}
sim=${SIM:-build/src/sim/ornix-sim}
dir=${SOAK_DIR:-$(mktemp -d /tmp/ornix-soak.XXXXXX)}
case "$address" in 127.*) ;; *)
  echo "soak: $address is not a loopback address" >&2
  exit 2
  ;;
esac
gap=3  # seconds without a drone between phases: past the program's 2 s silence rule
mkdir -p "$dir/settings"
log="$dir/ornix-flight.log"
rm -f "$log"

# Faults at a third of the phase, lasting a third of it.
at=$((phase / 3))
for_=$((phase / 3))
phases=(
  "clean|"
  "bad-telemetry|garbage-navdata=30 empty-navdata=20 drop-navdata=10"
  "endless-dump|config-endless"
  "random-payloads|random-payloads-at=$at random-payloads-for=$for_"
  "clean|"
  "telemetry-silence|silence-at=$at silence-for=4"
  "drone-restart|restart-at=$at"
  "binary-dump|config-binary"
  "clean|"
  "short-dump|config-short"
  "split-merged-frames|split-frames merge-frames"
  "tcp-resets|tcp-reset-at=$at tcp-reset-at=$((2 * at))"
)
# SOAK_PHASES="name name ...": cycle only these (a figure for one fault, say), clean ones between.
if [ -n "${SOAK_PHASES:-}" ]; then
  chosen=()
  for entry in "${phases[@]}"; do
    for wanted in $SOAK_PHASES; do [ "${entry%%|*}" = "$wanted" ] && chosen+=("clean|" "$entry"); done
  done
  [ ${#chosen[@]} -gt 0 ] || { echo "soak: no phase among: $SOAK_PHASES" >&2; exit 2; }
  phases=("${chosen[@]}")
fi

# Milliseconds since midnight, local time: the clock of the program's log lines.
now_ms() { date +%H:%M:%S.%3N | awk -F'[:.]' '{ print (($1 * 60 + $2) * 60 + $3) * 1000 + $4 }'; }
# Descriptors, threads and resident KiB of the program.
resources() {
  echo "$(ls "/proc/$pid/fd" | wc -l) $(awk '/^Threads:/ {t=$2} /^VmRSS:/ {r=$2} END {print t, r}' "/proc/$pid/status")"
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
log_bytes() { stat -c %s "$log" 2>/dev/null || echo 0; }

sim_pid=""
start_sim() {  # name faults seed
  local args=(--address "$address" --seed "$3" --trace "$dir/sim-$3-$1.jsonl")
  for fault in $2; do args+=(--fault "$fault"); done
  "$sim" "${args[@]}" >"$dir/sim-$3.out" 2>&1 &
  sim_pid=$!
}
stop_sim() {
  [ -n "$sim_pid" ] || return 0
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=""
}
alive() { kill -0 "$pid" 2>/dev/null; }

crashes=0
start_sim clean "" 1
LC_ALL=C QT_QPA_PLATFORM=offscreen "$program" --drone "$address" --settings-dir "$dir/settings" \
  --log "$log" --log-channels 28 >"$dir/ornix-flight.out" 2>&1 &
pid=$!
trap 'stop_sim; kill $pid 2>/dev/null || true' EXIT

# One line per phase: name start_ms end_ms cpu_ticks log_bytes
phase_table="$dir/phases.txt"
: >"$phase_table"
run_phase() {  # index name faults seed
  local started ticks0 bytes0
  started=$(now_ms)
  ticks0=$(cpu_ticks)
  bytes0=$(log_bytes)
  [ "$4" = 1 ] || start_sim "$2" "$3" "$4"
  local until=$((SECONDS + phase))
  while [ $SECONDS -lt $until ]; do
    alive || return 1
    sleep 1
  done
  echo "$2 $started $(now_ms) $(($(cpu_ticks) - ticks0)) $(($(log_bytes) - bytes0))" >>"$phase_table"
  stop_sim
  sleep "$gap"
}

echo "soak: ${seconds} s in phases of ${phase} s against $address; logs in $dir"
# Resident memory at the end of every clean phase: seconds since the start, KiB.
rss_table="$dir/rss-clean.txt"
: >"$rss_table"
began=$SECONDS
note_rss() { [ "$1" != clean ] || echo "$((SECONDS - began)) $(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")" >>"$rss_table"; }
run_phase 0 clean "" 1 || crashes=1
note_rss clean
read -r fds0 threads0 rss0 < <(resources)
deadline=$((SECONDS + seconds))
i=1
seed=2
while [ $crashes = 0 ] && [ $SECONDS -lt $deadline ]; do
  IFS='|' read -r name faults <<<"${phases[$((i % ${#phases[@]}))]}"
  run_phase "$i" "$name" "$faults" "$seed" || crashes=1
  alive && note_rss "$name"
  i=$((i + 1))
  seed=$((seed + 1))
done
# The end is measured after a clean phase, like the start.
[ $crashes = 1 ] || run_phase "$i" clean "" "$seed" || crashes=1
if alive; then
  note_rss clean
  read -r fds1 threads1 rss1 < <(resources)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
else
  wait "$pid" 2>/dev/null && status=0 || status=$?
  echo "soak: ornix-flight ended by itself (status $status); last log lines:"
  tail -5 "$log"
  crashes=1
  fds1=0 threads1=0 rss1=0
fi
trap - EXIT

echo "crashes: $crashes"
echo "descriptors: $fds0 -> $fds1"
echo "threads:     $threads0 -> $threads1"
echo "rss_kib:     $rss0 -> $rss1 ($((rss1 - rss0)) KiB)"
# Growth once warmed up, over the clean phases ending after SOAK_WARMUP seconds (default 300):
# from the first to the last, and the least-squares slope through all of them (the endpoints
# alone swing with where the allocator happens to stand at either end), per hour.
awk -v warmup="${SOAK_WARMUP:-300}" '$1 < warmup { next }
  !n { t0 = $1; r0 = $2 }
  { n++; t1 = $1; r1 = $2; st += $1; sr += $2; stt += $1 * $1; str += $1 * $2 }
  END {
    if (n < 2 || t1 <= t0) exit
    printf "rss after warm-up: %d KiB at %d s -> %d KiB at %d s: %+d KiB, %+.0f KiB per hour\n",
      r0, t0, r1, t1, r1 - r0, (r1 - r0) * 3600 / (t1 - t0)
    printf "rss slope after warm-up (least squares, %d clean phases): %+.0f KiB per hour\n",
      n, (n * str - st * sr) / (n * stt - st * st) * 3600
  }' "$rss_table"

# The log's clock: "hh:nn:ss:zzz message" -> milliseconds since midnight.
awk -v table="$phase_table" -v hz="$(getconf CLK_TCK)" '
  function ms(stamp, p) { split(stamp, p, ":"); return ((p[1] * 60 + p[2]) * 60 + p[3]) * 1000 + p[4] }
  function field(line, name,   at, rest) {
    at = index(line, " " name "="); if (!at) return -1
    rest = substr(line, at + length(name) + 2); sub(/ .*/, "", rest); return rest + 0
  }
  BEGIN {
    while ((getline row < table) > 0) {
      split(row, f, " "); n++
      name[n] = f[1]; start[n] = f[2]; stop[n] = f[3]; cpu[n] = f[4]; grew[n] = f[5]
    }
  }
  { t = ms($1) }
  / U5554i : Tag0 data received/ { for (k = 1; k <= n; k++) if (t >= start[k] && t <= stop[k] && !tele[k]) tele[k] = t }
  / T5555v : video stream received/ { for (k = 1; k <= n; k++) if (t >= start[k] && t <= stop[k] && !video[k]) video[k] = t }
  / T5555v : stats / { stat_t[++s] = t; stat_line[s] = $0 }
  END {
    printf "%-20s %8s %8s %8s %9s\n", "phase", "cpu_%", "log_kib", "telem_s", "video_s"
    for (k = 1; k <= n; k++) {
      secs = (stop[k] - start[k]) / 1000
      share = secs > 0 ? 100 * cpu[k] / hz / secs : 0
      teleText = tele[k] ? sprintf("%.2f", (tele[k] - start[k]) / 1000) : "-"
      videoText = video[k] ? sprintf("%.2f", (video[k] - start[k]) / 1000) : "-"
      printf "%-20s %8.1f %8d %8s %9s\n", name[k], share, grew[k] / 1024, teleText, videoText
      if (k > 1 && tele[k]) { if ((tele[k] - start[k]) / 1000 > worstTele) worstTele = (tele[k] - start[k]) / 1000 }
      if (k > 1 && video[k]) { if ((video[k] - start[k]) / 1000 > worstVideo) worstVideo = (video[k] - start[k]) / 1000 }
    }
    printf "reconnect worst: telemetry %.2f s, video %.2f s (after each fresh drone; the first start left out)\n", worstTele, worstVideo
    # Clean phases: from 3 s after the video came back to the end of the phase.
    lost = 0; clean = 0
    for (k = 1; k <= n; k++) {
      if (name[k] != "clean" || !video[k]) continue
      first = 0; last = 0
      for (i = 1; i <= s; i++) if (stat_t[i] >= video[k] + 3000 && stat_t[i] <= stop[k]) { if (!first) first = i; last = i }
      if (!first || last == first) continue
      clean++
      gap = field(stat_line[last], "gap-dropped") - field(stat_line[first], "gap-dropped")
      held = (field(stat_line[last], "delivered") - field(stat_line[first], "delivered")) - \
             (field(stat_line[last], "decoded") - field(stat_line[first], "decoded"))
      lost += gap + (held > 1 ? held - 1 : 0)
      fresh += field(stat_line[last], "fresh-decoders") - field(stat_line[first], "fresh-decoders")
      lat = ""
      for (i = first; i <= last; i++) lat = lat " " field(stat_line[i], "latency-ms")
      latencies[clean] = lat
    }
    printf "clean phases measured: %d; frames lost in them: %d; fresh decoders in them: %d\n", clean, lost, fresh
    if (clean) { print "latency-first:" latencies[1]; print "latency-last:" latencies[clean] }
  }' "$log" >"$dir/summary.txt"
grep -v '^latency-' "$dir/summary.txt"
median() { tr ' ' '\n' | { grep -v '^$' || true; } | sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'; }
first=$({ grep '^latency-first:' "$dir/summary.txt" || true; } | cut -d: -f2 | median)
last=$({ grep '^latency-last:' "$dir/summary.txt" || true; } | cut -d: -f2 | median)
echo "median latency: first clean phase $first ms, last clean phase $last ms"

if [ "${CHECK:-0}" = 1 ]; then
  failed=()
  [ "$crashes" = 0 ] || failed+=("a crash")
  [ "$fds1" -le "$fds0" ] || failed+=("descriptors $fds0 -> $fds1")
  [ $((threads1 - threads0)) -le 2 ] || failed+=("threads $threads0 -> $threads1")
  [ $((rss1 - rss0)) -le 16384 ] || failed+=("memory +$((rss1 - rss0)) KiB")
  if [ ${#failed[@]} -ne 0 ]; then
    echo "soak: ${failed[*]}" >&2
    exit 1
  fi
fi
