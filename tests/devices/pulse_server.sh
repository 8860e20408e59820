#!/usr/bin/env bash
# A private sound server for the device tests, run as the current user with everything
# under one temporary folder: three null sinks, "CW_Test_Sink" (cwsink) to play test
# signals into, "CW_Monitor_Out" (monsink) for the program's monitor output and the stereo
# "IQ_Test_Sink" (iqsink), whose monitor the SDR library's sound-card module reads as I/Q.
#
#   pulse_server.sh start RUN_DIR OWNER_PID   starts it and waits until it is ready
#   pulse_server.sh stop RUN_DIR              stops every process it started, by PID
#
# The clients find it through XDG_RUNTIME_DIR=RUN_DIR, PULSE_SERVER=unix:RUN_DIR/pulse/native,
# PULSE_COOKIE=RUN_DIR/cookie and PULSE_STATE_PATH=RUN_DIR/state. A watcher stops the server
# when OWNER_PID ends, so a crashed test leaves nothing behind.
set -euo pipefail

command=${1:?start or stop}
run=${2:?run folder}

export XDG_RUNTIME_DIR=$run
export PULSE_SERVER=unix:$run/pulse/native
export PULSE_COOKIE=$run/cookie
export PULSE_STATE_PATH=$run/state

# stop_pids FILE: ends the processes listed in FILE, newest first; a zombie counts as ended.
stop_pids() {
    local file=$1 pid
    [ -f "$file" ] || return 0
    for pid in $(tac "$file"); do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $(tac "$file"); do
        for _ in $(seq 50); do
            state=$(ps -o stat= -p "$pid" 2>/dev/null | tr -d " " || true)
            [ -z "$state" ] || [[ $state == Z* ]] && break
            sleep 0.1
        done
        state=$(ps -o stat= -p "$pid" 2>/dev/null | tr -d " " || true)
        if [ -n "$state" ] && [[ $state != Z* ]]; then
            kill -9 "$pid" 2>/dev/null || true
        fi
    done
    rm -f "$file"
}

stop_all() {
    stop_pids "$run/watcher.pid"
    stop_pids "$run/readers.pid"
    stop_pids "$run/server.pid"
}

case $command in
stop)
    stop_all
    exit 0
    ;;
start) ;;
*)
    echo "pulse_server.sh: unknown command $command" >&2
    exit 2
    ;;
esac

owner=${3:?owner pid}
mkdir -p "$run/state"
trap 'stop_all' ERR

pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n --use-pid-file=no \
    --log-target="file:$run/pulse.log" \
    --load="module-native-protocol-unix auth-anonymous=1 auth-cookie-enabled=0" \
    --load="module-null-sink sink_name=cwsink rate=48000 channels=1 sink_properties=device.description=CW_Test_Sink" \
    --load="module-null-sink sink_name=monsink rate=48000 channels=1 sink_properties=device.description=CW_Monitor_Out" \
    --load="module-null-sink sink_name=iqsink rate=48000 channels=2 sink_properties=device.description=IQ_Test_Sink" \
    </dev/null >/dev/null 2>&1 &
echo $! >"$run/server.pid"

ready=0
for _ in $(seq 100); do
    if pactl info >/dev/null 2>&1; then
        ready=1
        break
    fi
    sleep 0.1
done
if [ $ready -ne 1 ]; then
    echo "pulse_server.sh: the server did not answer; its log:" >&2
    cat "$run/pulse.log" >&2 || true
    stop_all
    exit 1
fi

# Defaults first: the readers below would otherwise make their sources the default.
pactl set-default-sink cwsink
pactl set-default-source cwsink.monitor

# An idle null sink delivers audio in 2 s blocks; a reader with a short latency on each
# monitor keeps every sink at a low latency.
for sink in cwsink monsink iqsink; do
    pacat --record -d "$sink.monitor" --latency-msec=10 --raw </dev/null >/dev/null 2>&1 &
    echo $! >>"$run/readers.pid"
done

ready=0
for _ in $(seq 150); do
    latencies=$(pactl list sinks | sed -n 's/^[[:space:]]*Latency: \([0-9]*\) usec.*/\1/p')
    if [ -n "$latencies" ] && ! echo "$latencies" | awk '$1 >= 100000 { bad = 1 } END { exit !bad }'; then
        ready=1
        break
    fi
    sleep 0.1
done
if [ $ready -ne 1 ]; then
    echo "pulse_server.sh: the sinks stayed at a high latency:" >&2
    pactl list sinks | grep -E 'Name|Latency' >&2 || true
    stop_all
    exit 1
fi

# Stops everything when the test process ends, however it ends.
(
    while kill -0 "$owner" 2>/dev/null; do sleep 0.5; done
    stop_pids "$run/readers.pid"
    stop_pids "$run/server.pid"
) </dev/null >/dev/null 2>&1 &
echo $! >"$run/watcher.pid"
