# What the tick benchmarks share, sourced by them: their arguments, an Xvfb of their own,
# a process's processor time, one measured run and the median of the summaries.

# [BUILD] [ROUNDS] [SECONDS] [WxH] [CORE] into build, rounds, seconds, size and core.
read_tick_arguments() {
    build=${1:-build/default}
    rounds=${2:-5}
    seconds=${3:-10}
    size=${4:-1920x1080}
    core=${5:-5}
}

# Starts an Xvfb of WxH (-noreset: the server must not reset between one program and the
# next) that tells its display in the file $1; its pid in xvfb.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$1" >/dev/null 2>&1 &
    xvfb=$!
}

# Waits until the Xvfb has told its display in the file $1; the display in xvfb_display.
await_xvfb() {
    for ((i = 0; i < 100; i++)); do
        [ -s "$1" ] && break
        sleep 0.1
    done
    [ -s "$1" ] || { echo "Xvfb did not start" >&2; exit 1; }
    xvfb_display=:$(head -n1 "$1")
}

# Nanoseconds of processor time of every thread of a process so far.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }

# Runs a program beside the server of pid $1, gives it two seconds to start and prints
# "own server elapsed" nanoseconds over the next $seconds.
measure() {
    local server=$1
    shift
    "$@" &
    local pid=$!
    sleep 2
    local own0 server0 own1 server1 start end
    start=$(date +%s%N); own0=$(cpu_ns "$pid"); server0=$(cpu_ns "$server")
    sleep "$seconds"
    own1=$(cpu_ns "$pid"); server1=$(cpu_ns "$server"); end=$(date +%s%N)
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$((own1 - own0)) $((server1 - server0)) $((end - start))"
}

# An awk function: the median of the n numbers in the list, with their range in lo and hi.
median_awk='
function median(list, n,   i, j, t, a) {
    split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    lo = a[1]; hi = a[n]
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}'
