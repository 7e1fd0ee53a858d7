#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What showing the intro costs at each size the launchers open, through the
# screen shim, on classic SDL 1.2 and on sdl12-compat: the plain 320 x 240
# window, the window 3 times larger, and fullscreen on 1920 x 1080 and
# 3840 x 2160, each on a private Xvfb of that size.
#   bench/screen_cost.sh [BUILD_DIR] [FRAMES]   a frame's cost (bench/screen_bench
#                                               composes the frames, times their
#                                               showing; FRAMES 100): the aim is at
#                                               most 1 ms at 1080 lines, 4 ms at 2160
#   bench/screen_cost.sh --rate [BUILD_DIR]     the real intro's frames a second:
#                                               after 3 s of start-up, perf counts
#                                               the main thread's sleeps (one a
#                                               frame) over 10 s, and /proc gives
#                                               its CPU over the same time
# SCREEN_SHIM measures another build of the shim (an older one, say).
set -euo pipefail
rate=
[[ ${1-} == --rate ]] && { rate=1; shift; }
build=$(cd "${1:-build-bench}" && pwd)
frames=${2:-100}
seconds=10
here=$(cd "$(dirname "$0")" && pwd)
shim=${SCREEN_SHIM:-$build/tavolin2-screen.so}
if [[ -n $rate ]]; then
    [[ -f $build/res/back.dat ]] || { echo "screen_cost.sh: no res/ in $build; build first" >&2; exit 1; }
    command -v perf >/dev/null || { echo "screen_cost.sh: --rate needs perf (linux-perf)" >&2; exit 1; }
else
    [[ -x $build/bench/screen_bench ]] ||
        { echo "screen_cost.sh: no bench/screen_bench in $build; build first" >&2; exit 1; }
fi
[[ -e $shim ]] || { echo "screen_cost.sh: no $shim; build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tavolin-screen.XXXXXX")
source "$here/../tests/support/xvfb.sh"
intro=
cleanup()
{
    [[ -n $intro ]] && kill "$intro" 2>/dev/null && wait "$intro" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# The settings the launcher gives, the shim's request, and sdl12-compat's own
# scaling kept out of it; in a subshell, which it becomes.
shown_as()
{
    exec env ${libs:+LD_LIBRARY_PATH="$libs"} LD_PRELOAD="$shim" TAVOLIN2_SCREEN="$request" \
        SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
        SDL_FRAMEBUFFER_ACCELERATION=0 SDL12COMPAT_WINDOW_SCALING=1 "$@"
}

cost()
{
    (shown_as "$build/bench/screen_bench" "$frames" 2>"$work/err") ||
        echo "failed: $(head -n1 "$work/err")"
}

frame_rate()
{
    (cd "$build" && shown_as ./tavolin2 >/dev/null 2>"$work/err") &
    intro=$!
    sleep 3
    local before after sleeps
    before=$(ticks "$intro")
    perf stat -x, -o "$work/perf" -t "$intro" \
        -e syscalls:sys_enter_clock_nanosleep,syscalls:sys_enter_nanosleep -- sleep "$seconds" \
        2>/dev/null
    after=$(ticks "$intro")
    sleeps=$(awk -F, '/nanosleep/ { n += $1 } END { print n }' "$work/perf")
    awk -v n="$sleeps" -v t="$seconds" -v a="$before" -v b="$after" -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "%5.1f frames a second  CPU %5.2f s  %5.2f ms a frame\n",
                 n / t, (b - a) / hz, (b - a) / hz / n * 1000 }'
    kill "$intro"
    wait "$intro" 2>/dev/null || true
    intro=
}

for sdl in classic compat; do
    if ! found=$("$here/../scripts/sdl12-compat.sh" "$sdl" 2>"$work/sdl.err"); then
        echo "$sdl: skipped, $(cat "$work/sdl.err")"
        continue
    fi
    libs=
    [[ $sdl == compat ]] && libs=$found
    for case in "1920x1080 1" "1920x1080 3" "1920x1080 fullscreen" "3840x2160 fullscreen"; do
        read -r size request <<<"$case"
        start_xvfb "${size}x24" >/dev/null || exit 1
        printf '%-8s %-10s %-11s %s\n' "$sdl" "$size" "$request" "$(if [[ -n $rate ]]; then
            frame_rate; else cost; fi)"
        kill "$xvfb_pid"
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    done
done
