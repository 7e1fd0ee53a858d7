#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The intro without a display, as the launcher starts it (the screen shim
# preloaded), on the SDL 1.2 named: with no display at all it ends at once
# with status 1 and its one line, and writes nothing else to the terminal
# (classic SDL's text-art driver would write its escapes to stdout); with the
# display lost mid-run (the test's own Xvfb killed) it ends with status 1 and
# one line of its own, not Xlib's. Both with the plain window and fullscreen.
#   display_guard_test.sh classic|compat
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

need Xvfb xdotool
use_sdl "$1"
run=$(make_run_folder)
# The shim by name, its folder on the library path, as the launcher hands it
# over: a build folder whose path holds a space cannot split it.
shim=tavolin2-screen.so
export LD_LIBRARY_PATH=$TAVOLIN_BUILD_DIR${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
no_display_line='tavolin2: no display to open a window on (SDL found only its windowless "dummy" video driver)'
lost_line='tavolin2: lost the connection to the display'

# --- no display ---------------------------------------------------------------
for request in "" fullscreen; do
    status=0
    (cd "$run" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
        LD_PRELOAD="$shim" TAVOLIN2_SCREEN="$request" timeout "$hang_limit" \
        "$TAVOLIN_BUILD_DIR/tavolin2" >"$work/none.out" 2>"$work/none.err") || status=$?
    label="no display${request:+, $request}"
    [[ $status == 1 ]] && pass "$label: status 1" || fail "$label: status $status"
    [[ $(cat "$work/none.err") == "$no_display_line" ]] && pass "$label: the one line on stderr" ||
        { fail "$label: stderr is not the one line"; cat -A "$work/none.err"; }
    [[ ! -s $work/none.out ]] && pass "$label: nothing on stdout" ||
        { fail "$label: stdout holds $(wc -c <"$work/none.out") bytes"; cat -A "$work/none.out" | head -n3; }
done

# --- the display lost ---------------------------------------------------------
for request in "" fullscreen; do
    start_xvfb 640x480x24
    LD_PRELOAD=$shim TAVOLIN2_SCREEN=$request start_intro "$run"
    wait_window >/dev/null
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
    wait_exit "$hang_limit"
    label="display lost${request:+, $request}"
    [[ $exit_status == 1 ]] && pass "$label: status 1" || fail "$label: status $exit_status"
    [[ $(cat "$work/intro.err") == "$lost_line" ]] && pass "$label: one line of the program's own" ||
        { fail "$label: stderr is not the one line"; cat "$work/intro.err"; }
done
finish
