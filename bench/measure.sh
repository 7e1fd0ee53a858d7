#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up time, peak memory and CPU load of the intro, with standard tools:
#   start-up   time from launch to the first SDL_Flip, dummy video and audio,
#              through the preload shim first_flip_shim.so (median of RUNS)
#   memory     peak resident set (/usr/bin/time -v) of a run in a real window
#   CPU        utime + stime from /proc/PID/stat over SECONDS of that run,
#              under Xvfb, music playing (and perf stat's task-clock beside it)
# The intro reads res/ from its working folder: the build's res/ when it holds
# the pictures, else the tests' stand-in set written by standin_res
# (FIXTURE_BITS 24 or 16). Without a sound device the dummy audio driver plays the music.
#   bench/measure.sh [BUILD_DIR]     (default: build-bench, as make bench leaves it)
# Environment: RUNS (20), SECONDS_CPU (60), FIXTURE_BITS (24), XVFB_DEPTH (24:
# a 16-bit window on a 24-bit desktop makes SDL convert every flip).
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)
runs=${RUNS:-20}
seconds=${SECONDS_CPU:-60}
bits=${FIXTURE_BITS:-24}
shim=$build/bench/first_flip_shim.so
standin_res=$build/tests/support/standin_res
for f in "$build/tavolin2" "$shim" "$standin_res"; do
  [[ -x $f || -f $f ]] || { echo "measure.sh: $f is missing; build targets tavolin2 and bench" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}"/tavolin-measure.XXXXXX)
source "$(dirname "$0")/../tests/support/xvfb.sh"
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [[ -f $build/res/back.dat && -f $build/res/sl15.dat ]]; then
  run_dir=$build
  echo "pictures and music: $build/res"
else
  run_dir=$work
  mkdir -p "$work/res"
  "$standin_res" "$work/res" "$bits"
  echo "pictures and music: stand-in set, $bits-bit pictures ($work/res)"
fi
[[ -f $run_dir/res/zozom.xm ]] || echo "note: no res/zozom.xm, the intro runs silent"

if [[ -n ${SDL_AUDIODRIVER:-} ]]; then
  audio=$SDL_AUDIODRIVER
elif [[ -d /dev/snd ]] || [[ -n ${PULSE_SERVER:-} ]]; then
  audio=
else
  audio=dummy
fi
echo "audio driver: ${audio:-the library default}"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# --- start-up to the first flip -------------------------------------------
: >"$work/startup.txt"
for ((i = 0; i < runs; i++)); do
  (cd "$run_dir" && FIRST_FLIP_T0=$(date +%s%N) FIRST_FLIP_EXIT=1 LD_PRELOAD="$shim" \
     SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/tavolin2" 2>&1 >/dev/null) |
    sed -n 's/.*since_launch_ms=\([0-9.]*\).*/\1/p' >>"$work/startup.txt"
done
[[ -s $work/startup.txt ]] || { echo "measure.sh: the shim saw no flip" >&2; exit 1; }
startup=$(median <"$work/startup.txt")
read -r smin smax < <(sort -n "$work/startup.txt" | awk 'NR == 1 { a = $1 } { b = $1 } END { print a, b }')
echo "start-up to first flip (dummy drivers, $runs runs): median $startup ms (min $smin, max $smax); budget 50 ms"

# --- a minute in a real window --------------------------------------------
depth=${XVFB_DEPTH:-24}
start_xvfb 1024x768x"$depth" || exit 1
display=$DISPLAY

(cd "$run_dir" && env DISPLAY="$display" ${audio:+SDL_AUDIODRIVER="$audio"} \
   /usr/bin/time -v -o "$work/time.txt" "$build/tavolin2" >/dev/null 2>"$work/intro.err") &
time_parent=$!
intro=
for _ in $(seq 50); do
  intro=$(pgrep -n -x tavolin2 -P "$(pgrep -n -x time -P "$time_parent" || echo "$time_parent")" || true)
  [[ -n $intro ]] && break
  sleep 0.1
done
[[ -n $intro ]] || { echo "measure.sh: the intro did not start" >&2; cat "$work/intro.err" >&2; exit 1; }

sleep 5   # past start-up
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
t0=$(ticks "$intro")
declare -A thread_t0
for task in /proc/"$intro"/task/*; do thread_t0[${task##*/}]=$(ticks "$intro/task/${task##*/}"); done
perf_ok=0
if command -v perf >/dev/null && perf stat -e task-clock -p "$intro" -o "$work/perf.txt" -- sleep "$seconds" 2>/dev/null; then
  perf_ok=1
else
  sleep "$seconds"
fi
t1=$(ticks "$intro")
thread_report=
for task in /proc/"$intro"/task/*; do
  tid=${task##*/}
  [[ -n ${thread_t0[$tid]:-} ]] || continue
  name=$(cat "$task/comm")
  [[ $tid == "$intro" ]] && name="main thread"
  thread_report+="$(awk -v a="${thread_t0[$tid]}" -v b="$(ticks "$intro/task/$tid")" -v hz="$(getconf CLK_TCK)" \
    -v s="$seconds" -v n="$name" 'BEGIN { printf "%s %.2f %%; ", n, (b - a) / hz / s * 100 }')"
done
hz=$(getconf CLK_TCK)
cpu=$(awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) / hz / s * 100 }')
threads=$(awk '/^Threads:/ { print $2 }' "/proc/$intro/status")
kill -TERM "$intro"
wait "$time_parent" || true

rss_kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/time.txt")
echo "CPU over $seconds s in a window on a ${depth}-bit Xvfb, $threads threads: $cpu % of one core (/proc utime+stime); budget 2 %"
echo "  by thread: ${thread_report%; }"
if ((perf_ok)); then
  awk -v s="$seconds" '/task-clock/ { gsub(/,/, "", $1); printf "  perf stat task-clock: %.1f ms in %d s = %.2f %% of one core\n", $1, s, $1 / (s * 10) }' "$work/perf.txt"
fi
awk -v kb="$rss_kb" 'BEGIN { printf "peak resident memory: %.1f MB (%d kB); budget 20 MB\n", kb / 1024, kb }'
if [[ -s $work/intro.err ]]; then
  echo "the intro said:"
  sed 's/^/  /' "$work/intro.err"
fi
