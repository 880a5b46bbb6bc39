#!/usr/bin/env bash
# Runs the fuzz targets of the fuzz preset (build/fuzz, made by
# `cmake --build --preset fuzz`), all at once, each on its own working corpus that starts
# from the committed seeds and regression inputs. Any crash, sanitizer report, time-out or
# broken property fails the run; libFuzzer keeps the input under build/fuzz/artifacts/.
#
#   tests/fuzz/run.sh [--seconds N | --runs N] [--workers N] [TARGET...]
#
# --seconds N   how long each target runs (default 30: what CI runs)
# --runs N      executions each target makes instead, e.g. --runs 10000000 for a campaign
# --workers N   processes per target (default 1; each makes the --runs given)
# TARGET        names of targets (directories of tests/fuzz); default: all of them
# FUZZ_BUILD    (environment) another build directory of the fuzz preset than build/fuzz
#
# A target's directory may hold an `options` file of libFuzzer flags of its own.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${FUZZ_BUILD:-$root/build/fuzz}  # where the programs are, and the corpora and logs go
limit=(-max_total_time=30)
workers=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) limit=(-max_total_time="$2"); shift 2 ;;
    --runs) limit=(-runs="$2"); shift 2 ;;
    --workers) workers="$2"; shift 2 ;;
    -*) echo "usage: $0 [--seconds N | --runs N] [--workers N] [TARGET...]" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for dir in tests/fuzz/*/; do
    name=$(basename "$dir")
    [ -f "$dir/$name.cpp" ] && targets+=("$name")
  done
fi

# A long run keeps its memory bounded: freed memory waits in a smaller quarantine than the
# default, and goes back to the system, so that what the sanitizer holds on to is not
# taken for an input's use (libFuzzer's -rss_limit_mb).
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=16:allocator_release_to_os_interval_ms=1000"
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
pids=()
for name in "${targets[@]}"; do
  program="$build/tests/fuzz_$name"
  if [ ! -x "$program" ]; then
    echo "fuzz: $program is missing: build the fuzz preset first" >&2
    exit 2
  fi
  corpus="$build/corpus/$name" artifacts="$build/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  options=("${limit[@]}" -dict="$root/tests/fuzz/$name/$name.dict" -timeout=20 -rss_limit_mb=2048
           -max_len=16384 -print_final_stats=1 -artifact_prefix="$artifacts/")
  # A target's own libFuzzer flags, one a line ('#' starts a comment).
  if [ -f "tests/fuzz/$name/options" ]; then
    while read -r flag; do
      [ -n "$flag" ] && options+=("$flag")
    done < <(sed 's/#.*//' "tests/fuzz/$name/options")
  fi
  if [ "$workers" -gt 1 ]; then
    options+=(-jobs="$workers" -workers="$workers")
  fi
  # The committed inputs: a target without regressions yet has no such directory (git
  # keeps no empty one), and libFuzzer refuses a directory that is missing.
  inputs=()
  for kind in seeds regressions; do
    [ -d "$root/tests/fuzz/$name/$kind" ] && inputs+=("$root/tests/fuzz/$name/$kind")
  done
  (
    cd "$build"  # -jobs writes its workers' logs into the current directory
    exec "$program" "${options[@]}" "$corpus" "${inputs[@]}"
  ) >"$build/fuzz_$name.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  name=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -ho 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz_$name.log" | awk '{s += $2} END {print s + 0}')
    echo "fuzz $name: ok, $runs executions"
  else
    status=1
    echo "fuzz $name: FAILED (log: $build/fuzz_$name.log)"
    grep -h -m5 -E 'ERROR|SUMMARY|property broken|Test unit written' "$build/fuzz_$name.log" | sed 's/^/    /'
  fi
done
exit $status
