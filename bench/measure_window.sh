#!/usr/bin/env bash
# Figures for the main window on the demo band, under Xvfb and openbox with Mesa's software
# OpenGL, with a temporary HOME (so no settings of the user are read or written):
#   - time from start to the window being mapped
#   - frames per second, from Mesa's own frame counter (GALLIUM_HUD dumped to a file)
#   - CPU use of the program, in % of one core over the run (utime + stime), and of Xvfb
#   - peak resident memory (VmHWM) just before the window is closed
# Frame counting draws a small overlay, so the CPU and memory figures come from a second run
# without it. Prints figures only; nothing here passes or fails.
#
#   bench/measure_window.sh [PATH/TO/velkor]      (default build/release/velkor, built if missing)
#   VELKOR_MEASURE_SECONDS=30 sets the length of each run.
set -euo pipefail
cd "$(dirname "$0")/.."
velkor=${1:-build/release/velkor}
seconds=${VELKOR_MEASURE_SECONDS:-30}

if [ ! -x "$velkor" ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release -j"$(nproc)" --target velkor
  velkor=build/release/velkor
fi
for tool in Xvfb openbox xdotool wmctrl; do
  command -v "$tool" >/dev/null || { echo "measure_window: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

ticks_per_second=$(getconf CLK_TCK)
now_ns() { date +%s%N; }
# utime + stime in clock ticks; the command name in field 2 may hold spaces.
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }

# A private X server on a free display, with openbox managing it.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
pids+=("$xvfb_pid")
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "measure_window: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
mkdir -p "$work/home"
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
  XDG_CACHE_HOME="$work/home/cache" LIBGL_ALWAYS_SOFTWARE=1
unset APPDATA WAYLAND_DISPLAY
openbox >"$work/openbox.log" 2>&1 &
pids+=("$!")
for _ in $(seq 300); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done

# One run of the program on the demo band; sets the figures of that run.
run_window() {
  local started mapped window pid ticks_start ticks_end xvfb_start xvfb_end begin end
  started=$(now_ns)
  "$@" >"$work/velkor.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  window=$(timeout 120 xdotool search --sync --onlyvisible --name '^VELKOR$' | head -n1)
  mapped=$(now_ns)
  map_ms=$(((mapped - started) / 1000000))
  begin=$(now_ns)
  ticks_start=$(cpu_ticks "$pid")
  xvfb_start=$(cpu_ticks "$xvfb_pid")
  sleep "$seconds"
  ticks_end=$(cpu_ticks "$pid")
  xvfb_end=$(cpu_ticks "$xvfb_pid")
  end=$(now_ns)
  peak_kib=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
  wmctrl -i -c "$window"
  for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  wait "$pid" && exit_status=0 || exit_status=$?
  local elapsed_s
  elapsed_s=$(awk -v b="$begin" -v e="$end" 'BEGIN {print (e - b) / 1e9}')
  cpu_percent=$(awk -v t="$((ticks_end - ticks_start))" -v hz="$ticks_per_second" -v s="$elapsed_s" \
    'BEGIN {printf "%.1f", 100 * t / hz / s}')
  xvfb_percent=$(awk -v t="$((xvfb_end - xvfb_start))" -v hz="$ticks_per_second" -v s="$elapsed_s" \
    'BEGIN {printf "%.1f", 100 * t / hz / s}')
}

echo "measure_window: $velkor on the demo band, ${seconds} s per run, display $DISPLAY, $(nproc) cores"

mkdir -p "$work/hud"
GALLIUM_HUD=fps GALLIUM_HUD_PERIOD=1 GALLIUM_HUD_DUMP_DIR="$work/hud" run_window "$velkor"
# One value per second; the first covers start-up.
fps=$(tail -n +2 "$work/hud/fps" 2>/dev/null |
  awk '{sum += $1; n += 1; if (min == "" || $1 < min) min = $1; if ($1 > max) max = $1}
       END {if (n) printf "%.1f (min %.1f, max %.1f over %d s)", sum / n, min, max, n; else print "n/a"}')
echo "frames per second:        $fps"

run_window "$velkor"
echo "start to window mapped:   ${map_ms} ms"
echo "CPU, velkor:              ${cpu_percent} % of one core"
echo "CPU, Xvfb (drawing):      ${xvfb_percent} % of one core"
echo "peak memory (VmHWM):      $((peak_kib / 1024)) MiB (${peak_kib} kB)"
echo "exit status after close:  ${exit_status}"
