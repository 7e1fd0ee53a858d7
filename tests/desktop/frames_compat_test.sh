#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Classic SDL 1.2 and sdl12-compat draw the same frames: the real frame steps
# render on the dummy driver under each, and the dumps may differ only in the
# slide's rectangle, by at most 1 in a channel (the two blend differently).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
# Both libraries must be here (not so since Debian 13, which has no classic SDL).
"$TAVOLIN_SOURCE_DIR/scripts/sdl12-compat.sh" classic 2>"$work/sdl.err" >/dev/null ||
    skip "$(cat "$work/sdl.err")"
libdir=$("$TAVOLIN_SOURCE_DIR/scripts/sdl12-compat.sh" 2>"$work/sdl.err") ||
    skip "$(cat "$work/sdl.err")"
run=$(make_run_folder)
# Before the slides, the first fade steps, around the fully opaque frame 528
# (alpha 255), fading out and on to the next slide.
frames=(100 274 280 300 400 527 528 529 700 900)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
dump=$TAVOLIN_TEST_TOOLS/frame_dump
(cd "$run" && "$dump" render "$work/classic" "${frames[@]}")
(cd "$run" && LD_LIBRARY_PATH=$libdir "$dump" render "$work/compat" "${frames[@]}" 2>/dev/null)
for frame in "${frames[@]}"; do
    if result=$("$dump" compare "$work/classic.$frame" "$work/compat.$frame"); then
        pass "frame $frame: $result"
    else
        fail "frame $frame: $result"
    fi
done
finish
