#!/usr/bin/env bash
# Peak resident memory of the running saver on the SDL driver under Xvfb (no window
# manager), at each screen size given, with "Clear Screen First" on and off, against the
# aim of two screens' worth plus 20 MiB.
#
#   bench/saver_memory.sh [BUILD] [SECONDS] [WxH ...]
#
# Defaults: build/default, 5 seconds of walking, 1920x1080 and 3840x2160. The peak is the
# "Maximum resident set size" of /usr/bin/time -v. The saver runs at W16_SCALE=1, so that
# its screen is the monitor's pixels at every size.
set -euo pipefail
build=${1:-build/default}
seconds=${2:-5}
shift $(( $# > 2 ? 2 : $# ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080 3840x2160)

for size in "${sizes[@]}"; do
    work=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/displayfd" >/dev/null 2>&1 &
    xvfb=$!
    for ((i = 0; i < 100; i++)); do
        [ -s "$work/displayfd" ] && break
        sleep 0.1
    done
    for clear in 1 0; do
        printf '[Screen Saver.Grallix]\nClear=%s\n' "$clear" > "$work/control.ini"
        DISPLAY=:$(head -n1 "$work/displayfd") W16_DRIVER=sdl W16_SCALE=1 WINDIR="$work" XDG_RUNTIME_DIR="$work" \
            /usr/bin/time -v -o "$work/time" timeout -s TERM "$seconds" "$build/grallix" /s || true
        kib=$(awk -F: '/Maximum resident set size/ { print $2 + 0 }' "$work/time")
        awk -v kib="$kib" -v size="$size" -v clear="$clear" 'BEGIN {
            split(size, d, "x"); screen = d[1] * d[2] * 4 / 1048576
            printf "%s Clear=%s: peak RSS %.1f MiB, aim %.1f MiB (two screens of %.1f MiB + 20)\n",
                   size, clear, kib / 1024, 2 * screen + 20, screen }'
    done
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    rm -rf "$work"
done
