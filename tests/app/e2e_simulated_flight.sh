#!/usr/bin/env bash
# End to end: ornix-flight flies its built-in simulator on a real (virtual) display. The link comes
# up (telemetry decoded, configuration read), the window shows something other than a blank
# screen, and a screenshot is kept for people to look at.
#   e2e_simulated_flight.sh PROGRAM OUTPUT_DIR
set -euo pipefail
program=$1
out=$2
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: run under scripts/with-xvfb.sh"; exit 77; }
mkdir -p "$out"
settings=$(mktemp -d)
log="$out/simulated-flight.log"
rm -f "$log"

"$program" --simulate --settings-dir "$settings" --log "$log" --log-channels 31 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$settings"' EXIT

seen() { [ -f "$log" ] && grep -q "$1" "$log"; }
for _ in $(seq 150); do
  seen "U5554i : Tag0 data received" && seen "T5559i : string received" && seen "T5555v : video stream received" && break
  kill -0 $pid 2>/dev/null || { echo "ornix-flight ended early"; exit 1; }
  sleep 0.1
done
for line in "U5554i : Tag0 data received" "T5559i : string received" "T5555v : video stream received"; do
  seen "$line" || { echo "missing in the log: $line"; tail -20 "$log"; exit 1; }
done
sleep 2  # a few telemetry refreshes and video frames, and a statistics line
stats=$(grep -a "T5555v : stats " "$log" | tail -1)
echo "$stats"
echo "$stats" | grep -Eq "decoded=[1-9][0-9]* shown=[1-9]" || { echo "no video statistics with decoded and shown pictures"; exit 1; }
import -window root "$out/simulated-flight.png"
spread=$(convert "$out/simulated-flight.png" -colorspace gray -format '%[fx:standard_deviation]' info:)
echo "screenshot: $out/simulated-flight.png (grey spread $spread)"
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || { echo "the screen looks blank"; exit 1; }
kill $pid
wait $pid 2>/dev/null || true
echo "ok"
