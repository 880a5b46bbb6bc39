#!/usr/bin/env bash
# Processor time of the running saver on its Wayland driver under headless sway (pixman's
# renderer), beside the same saver on the SDL driver under an Xvfb of the same size, with
# the compositor's and the X server's time; and the time from the start to the first frame
# on each: on Wayland the compositor's announcement of the new window (sway maps a toplevel
# at its first buffer), on X11 the map of the window, which its first presentation draws.
#
#   bench/saver_tick_cpu_wayland.sh [BUILD] [ROUNDS] [SECONDS] [WxH] [CORE]
#
# Defaults: build/default, 5 rounds of 10 seconds each, 1920x1080, core 5. Each run gets
# two seconds to start, then its processor time (every thread's, from
# /proc/PID/task/*/schedstat) and the server's over about SECONDS are divided by the time
# that really passed. Both run at W16_SCALE=1 without a window manager on X11, one at a
# time, in turn. Sway refuses root: run as root, the script makes a system user of its own
# for the session (removed at the end) and runs sway and the Wayland saver as that user, from
# a copy of the program in a directory of its own that the user can enter.
set -euo pipefail
source "$(dirname "$0")/support/tick.sh"
read_tick_arguments "$@"
width=${size%x*}
height=${size#*x}

work=$(mktemp -d)
chmod 755 "$work"
user=""
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    [ -n "$user" ] && userdel "$user" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

run_as=()
if [ "$(id -u)" -eq 0 ]; then
    user=grallix-bench-$$
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
        --shell /usr/sbin/nologin "$user"
    run_as=(setpriv --reuid="$user" --regid="$user" --clear-groups)
fi
owner=$(id -un)
[ -n "$user" ] && owner=$user

cp "$build/grallix" "$work/grallix"
chmod 755 "$work/grallix"
runtime=$work/runtime
mkdir -m 700 "$runtime" "$runtime/windir" "$work/xruntime"
echo "output HEADLESS-1 mode ${size} position 0 0" > "$runtime/sway.conf"
chown -R "$owner:" "$runtime"

# The session's programs run as its user with the session's variables alone.
session=("${run_as[@]}" env -i PATH=/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime"
         WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1)
"${session[@]}" /usr/bin/sway -c "$runtime/sway.conf" >"$work/sway.log" 2>&1 &
sway=$!
pids+=("$sway")
for ((i = 0; i < 200; i++)); do
    SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null || true)
    WAYLAND_DISPLAY=$(cd "$runtime" && ls wayland-? 2>/dev/null | head -n1 || true)
    [ -n "$SWAYSOCK" ] && [ -n "$WAYLAND_DISPLAY" ] && break
    sleep 0.1
done
[ -n "$SWAYSOCK" ] || { echo "sway did not start:" >&2; cat "$work/sway.log" >&2; exit 1; }
session+=(SWAYSOCK="$SWAYSOCK" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" WINDIR="$runtime/windir"
          W16_SCALE=1)

start_xvfb "$work/displayfd"
pids+=("$xvfb")
await_xvfb "$work/displayfd"
display=$xvfb_display

now_ns() { date +%s%N; }

wayland=("${session[@]}" taskset -c "$core" "$work/grallix" /s)
x11=(env W16_DRIVER=sdl W16_SCALE=1 DISPLAY="$display" WINDIR="$runtime/windir"
     XDG_RUNTIME_DIR="$work/xruntime" taskset -c "$core" "$work/grallix" /s)

for ((round = 0; round < rounds; round++)); do
    if ((round % 2)); then order=(x11 wayland); else order=(wayland x11); fi
    for name in "${order[@]}"; do
        case $name in
            wayland) echo "wayland $(measure "$sway" "${wayland[@]}" 2>>"$work/saver.log")" >>"$work/results" ;;
            x11) echo "x11 $(measure "$xvfb" "${x11[@]}" 2>>"$work/saver.log")" >>"$work/results" ;;
        esac
    done
done

# Start to first frame on Wayland: from the start to sway's "new" window event, which it
# sends when the toplevel maps at its first buffer.
for ((run = 0; run < rounds; run++)); do
    "${session[@]}" swaymsg -r -m -t subscribe '["window"]' >"$work/events" &
    watcher=$!
    sleep 0.5
    t0=$(now_ns)
    "${wayland[@]}" 2>>"$work/saver.log" &
    saver=$!
    for ((i = 0; i < 5000; i++)); do
        grep -q '"change": *"new"' "$work/events" && break
        sleep 0.002
    done
    t1=$(now_ns)
    sleep 0.5
    kill -TERM "$saver"; wait "$saver" 2>/dev/null || true
    kill "$watcher"; wait "$watcher" 2>/dev/null || true
    echo "start $(( (t1 - t0) / 1000 ))" >>"$work/results"
done

# Start to first frame on X11, by the start probe: the saver maps its window at its first
# presentation.
DISPLAY=$display "$build/bench/startup_probe" "$rounds" "${x11[@]}" >"$work/x11_start" 2>&1 || true

awk -v size="$size" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" "$median_awk"'
$1 == "start" { start = start " " $2 / 1000; ns++; next }
{ own[$1] = own[$1] " " $2 / $4 * 1000; server[$1] = server[$1] " " $3 / $4 * 1000; n[$1]++ }
END {
    printf "%s, %d runs each, load average %s; milliseconds of CPU per second, median [range]\n", size, n["wayland"], load
    split("wayland x11", order, " ")
    for (k = 1; k <= 2; k++) {
        p = order[k]
        m[p] = median(own[p], n[p]); olo = lo; ohi = hi
        s[p] = median(server[p], n[p])
        printf "%-8s saver %6.2f [%.2f-%.2f]   %s %6.2f [%.2f-%.2f]\n", p, m[p], olo, ohi, p == "wayland" ? "sway" : "Xvfb", s[p], lo, hi
    }
    printf "wayland / x11, the saver: %.2f; with its server: %.2f\n", m["wayland"] / m["x11"], (m["wayland"] + s["wayland"]) / (m["x11"] + s["x11"])
    printf "start to first frame on Wayland: %.1f ms [%.1f-%.1f] over %d runs\n", median(start, ns), lo, hi, ns
}' "$work/results"
echo "start to first frame on X11 (the start probe):"
cat "$work/x11_start"
