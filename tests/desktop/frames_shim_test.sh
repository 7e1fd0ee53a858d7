#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The screen shim leaves the intro's frames as they are: the real frame steps
# render on the dummy driver with the shim preloaded, asked for a window 3
# times larger and for fullscreen, and each dump is byte for byte the plain
# run's, on the SDL 1.2 named (classic or compat). That the screen shows the
# dumps' pixels exactly is screen_shim_test's.
#   frames_shim_test.sh classic|compat
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
use_sdl "$1"
run=$(make_run_folder)
# Before the slides, a fade step, the fully opaque slide, the next slide.
frames=(100 280 528 700)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
dump=$TAVOLIN_TEST_TOOLS/frame_dump
# The shim by name, its folder on the library path, as the launcher hands it
# over: a build folder whose path holds a space cannot split it.
shim=tavolin2-screen.so
export LD_LIBRARY_PATH=$TAVOLIN_BUILD_DIR${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
(cd "$run" && "$dump" render "$work/plain" "${frames[@]}" 2>/dev/null)
for request in 3 fullscreen; do
    (cd "$run" && LD_PRELOAD=$shim TAVOLIN2_SCREEN=$request \
        "$dump" render "$work/$request" "${frames[@]}" 2>"$work/$request.err") ||
        { fail "TAVOLIN2_SCREEN=$request: frame_dump failed"; continue; }
    # The same bytes prove nothing if the loader never mapped the shim.
    ! grep -q 'cannot be preloaded' "$work/$request.err" && pass "TAVOLIN2_SCREEN=$request: the shim loaded" ||
        fail "TAVOLIN2_SCREEN=$request: $(cat "$work/$request.err")"
    for frame in "${frames[@]}"; do
        cmp -s "$work/plain.$frame" "$work/$request.$frame" &&
            pass "TAVOLIN2_SCREEN=$request, frame $frame: the plain run's bytes" ||
            fail "TAVOLIN2_SCREEN=$request, frame $frame differs from the plain run"
    done
done
finish
