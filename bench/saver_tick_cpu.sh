#!/usr/bin/env bash
# Processor time per tick of the running saver on the SDL driver, beside its peers: a
# minimal SDL program presenting the same dirty rectangle every tick (peer_sdl_dirty), a
# raw X shared-memory update of it (peer_xshm_dirty), and the SDL peer's work as a program
# on the platform (peer_w16_fill), which tells the platform's cost a tick from the saver's
# animation step, and the saver hosted in the root window (`grallix -root`, as a host runs
# it), whose own and X server's time together should match the standalone saver's. All run on one Xvfb of WxH without a window manager, one at a time, in
# turn for ROUNDS rounds, pinned to CORE.
#
#   bench/saver_tick_cpu.sh [BUILD] [ROUNDS] [SECONDS] [WxH] [CORE]
#
# Defaults: build/default, 5 rounds of 10 seconds each, 1920x1080, core 5. Each run gets
# two seconds to start, then its processor time (every thread's, from
# /proc/PID/task/*/schedstat) and the X server's over about SECONDS are divided by the
# ticks in the time that really passed between the two readings (one per 55 ms). The
# platform's programs run at W16_SCALE=1, so that every program presents the same pixels
# at any screen size (a 4K screen would otherwise default to scale 2). Prints each program's median with its range, in
# microseconds per tick, the ratios of the saver's median to the SDL and X peers', that of
# the platform's fill to the SDL peer, and what the saver spends beyond that fill.
set -euo pipefail
source "$(dirname "$0")/support/tick.sh"
read_tick_arguments "$@"
tick_ms=55

work=$(mktemp -d)
trap 'kill "${xvfb:-}" 2>/dev/null; rm -rf "$work"' EXIT
start_xvfb "$work/displayfd"
await_xvfb "$work/displayfd"
export DISPLAY=$xvfb_display

mkdir -p "$work/windir"
grallix=(env W16_DRIVER=sdl W16_SCALE=1 WINDIR="$work/windir" XDG_RUNTIME_DIR="$work"
         taskset -c "$core" "$build/grallix" /s)
sdl=(taskset -c "$core" "$build/bench/peer_sdl_dirty" "$tick_ms")
xshm=(taskset -c "$core" "$build/bench/peer_xshm_dirty" "$tick_ms")
hosted=(env W16_SCALE=1 WINDIR="$work/windir" XDG_RUNTIME_DIR="$work"
        taskset -c "$core" "$build/grallix" -root)
w16fill=(env W16_DRIVER=sdl W16_SCALE=1 WINDIR="$work/windir" XDG_RUNTIME_DIR="$work"
         taskset -c "$core" "$build/bench/peer_w16_fill")
names=(grallix sdl xshm w16fill hosted)

for ((round = 0; round < rounds; round++)); do
    # A different program starts each round, so that none always follows the same one.
    for ((k = 0; k < ${#names[@]}; k++)); do
        name=${names[(round + k) % ${#names[@]}]}
        case $name in
            grallix) result=$(measure "$xvfb" "${grallix[@]}") ;;
            sdl) result=$(measure "$xvfb" "${sdl[@]}") ;;
            xshm) result=$(measure "$xvfb" "${xshm[@]}") ;;
            w16fill) result=$(measure "$xvfb" "${w16fill[@]}") ;;
            hosted) result=$(measure "$xvfb" "${hosted[@]}") ;;
        esac
        echo "$name $result" >> "$work/results"
    done
done

awk -v tick_ns="$(( tick_ms * 1000000 ))" -v size="$size" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" "$median_awk"'
{ ticks = $4 / tick_ns; own[$1] = own[$1] " " $2 / ticks / 1000; server[$1] = server[$1] " " $3 / ticks / 1000; n[$1]++ }
END {
    printf "%s, %d runs each, load average %s; microseconds of CPU per tick, median [range]\n", size, n["grallix"], load
    split("grallix sdl xshm w16fill hosted", order, " ")
    for (k = 1; k <= 5; k++) {
        p = order[k]
        m[p] = median(own[p], n[p]); olo = lo; ohi = hi
        s = median(server[p], n[p]); total[p] = m[p] + s
        printf "%-8s own %7.1f [%.1f-%.1f]   X server %7.1f [%.1f-%.1f]\n", p, m[p], olo, ohi, s, lo, hi
    }
    printf "grallix / sdl  = %.2f\n", m["grallix"] / m["sdl"]
    printf "grallix / xshm = %.2f\n", m["grallix"] / m["xshm"]
    printf "w16fill / sdl  = %.2f   (the platform with the SDL peer'"'"'s work)\n", m["w16fill"] / m["sdl"]
    printf "grallix - w16fill = %.1f us   (the animation step beyond a fill)\n", m["grallix"] - m["w16fill"]
    printf "hosted / grallix = %.2f   (own and X server together)\n", total["hosted"] / total["grallix"]
}' "$work/results"
