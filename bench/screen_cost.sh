#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a flip of the intro costs at each size the launchers open, through the
# screen shim, on classic SDL 1.2 and on sdl12-compat: the plain 320 x 240
# window, the window 3 times larger, and fullscreen on 1920 x 1080 and
# 3840 x 2160, each on a private Xvfb of that size (bench/screen_bench
# composes the frames and times the flips). The aim is at most 1 ms a frame at
# 1080 lines and 4 ms at 2160.
#   bench/screen_cost.sh [BUILD_DIR] [FRAMES]
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)
frames=${2:-500}
here=$(cd "$(dirname "$0")" && pwd)
# SCREEN_SHIM measures another build of the shim (an older one, say).
shim=${SCREEN_SHIM:-$build/tavolin2-screen.so}
[[ -x $build/bench/screen_bench && -e $shim ]] ||
    { echo "screen_cost.sh: no screen_bench or shim in $build; build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tavolin-screen.XXXXXX")
source "$here/../tests/support/xvfb.sh"
cleanup()
{
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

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
        line=$(env ${libs:+LD_LIBRARY_PATH="$libs"} LD_PRELOAD="$shim" TAVOLIN2_SCREEN="$request" \
            SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
            SDL12COMPAT_WINDOW_SCALING=1 "$build/bench/screen_bench" "$frames" 2>"$work/err") ||
            line="failed: $(head -n1 "$work/err")"
        printf '%-8s %-10s %-11s %s\n' "$sdl" "$size" "$request" "$line"
        kill "$xvfb_pid"
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    done
done
