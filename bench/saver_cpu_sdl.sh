#!/usr/bin/env bash
# Processor time of the running saver on the SDL driver under Xvfb, per second of walking.
#
#   bench/saver_cpu_sdl.sh [GRALLIX] [SECONDS] [WxH]
#
# Starts Xvfb with one screen of WxH (1920x1080 by default), runs `grallix /s` on it with
# a Windows directory of its own, lets it start up, then reads the process's user and
# system time over SECONDS (30 by default) of walking from /proc, and ends it with SIGTERM.
set -euo pipefail
grallix=${1:-build/default/grallix}
seconds=${2:-30}
size=${3:-1920x1080}
display=:$((90 + RANDOM % 9))

windir=$(mktemp -d)
Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$windir"' EXIT
sleep 1

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

DISPLAY=$display W16_DRIVER=sdl WINDIR=$windir XDG_RUNTIME_DIR=$windir "$grallix" /s &
saver=$!
sleep 3
before=$(cpu_ticks "$saver")
sleep "$seconds"
after=$(cpu_ticks "$saver")
kill -TERM "$saver"
wait "$saver" || true

awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" -v size="$size" \
    'BEGIN { ms = t * 1000 / hz / s; printf "sdl %s: %.2f ms of CPU per second, %.2f %% of one core\n", size, ms, ms / 10 }'
