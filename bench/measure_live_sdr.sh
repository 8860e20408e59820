#!/usr/bin/env bash
# The live SDR path for as long as asked: a private sound server (the device tests' own)
# with the stereo null sink "IQ_Test_Sink", whose monitor the SDR library's sound-card module
# reads as I/Q at 48 kHz; a simulated 120 s band of 20 stations played into it over and over
# while `velkor-cli skim --sdr` skims it. Prints the overruns the skim counted, its CPU use
# in % of one core, and the lines and spots it gave. Prints figures only; nothing here passes
# or fails.
#
#   bench/measure_live_sdr.sh [SECONDS]      (default 600; build/release must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
build=build/release
run=$(mktemp -d)
trap 'tests/devices/pulse_server.sh stop "$run"; rm -rf "$run"' EXIT

"$build/tools/simulator/velkor-simulate-iq" --stations 20 --rate 48000 --seconds 120 --seed 5 \
    "$run/band.wav" >/dev/null
tests/devices/pulse_server.sh start "$run" $$
export XDG_RUNTIME_DIR=$run PULSE_SERVER=unix:$run/pulse/native PULSE_COOKIE=$run/cookie \
    PULSE_STATE_PATH=$run/state
arguments=$(SoapySDRUtil --find="driver=audio" | awk '
    /device_id/ { id = $3 }
    /label = Monitor of IQ_Test_Sink/ { print "driver=audio,device_id=" id }')

"$build/velkor-cli" skim --sdr "$arguments" --center 7030 --seconds "$seconds" \
    --spots "$run/spots.tsv" >"$run/lines.txt" 2>"$run/errors.txt" &
skim=$!
sleep 2
( while kill -0 $skim 2>/dev/null; do paplay -d iqsink "$run/band.wav" 2>/dev/null || break; done ) &
player=$!
# Clock ticks of CPU the skim used (utime + stime), read just before it ends.
ticks=0
while kill -0 $skim 2>/dev/null; do
    ticks=$(awk '{ print $14 + $15 }' "/proc/$skim/stat" 2>/dev/null || echo "$ticks")
    sleep 1
done
wait $skim || true
kill $player 2>/dev/null || true
wait $player 2>/dev/null || true

echo "seconds:  $seconds"
grep -o 'SDR: [0-9]* overruns' "$run/errors.txt" || echo "overruns: no summary (see below)"
awk -v ticks="$ticks" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "cpu:      %.1f %% of one core\n", 100 * ticks / hz / s }'
echo "lines:    $(wc -l <"$run/lines.txt")"
echo "spots:    $(($(wc -l <"$run/spots.tsv") - 1))"
grep -v '^O*$' "$run/errors.txt" | grep -v 'SDR: [0-9]* overruns' | sed 's/^/  /' || true
