#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program in a real X window, on a private Xvfb: geometry and title,
# the hidden pointer, the picture on screen, what does and does not end it,
# and the start without res/. The argument, "classic" or "compat", names the
# SDL 1.2 it all runs on; the test skips where this machine lacks that one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

need Xvfb xdpyinfo xdotool xprop import
use_sdl "${1:-classic}"
start_xvfb
run=$(make_run_folder)
back=$run/res/back.dat

# --- the window ---------------------------------------------------------------
start_intro "$run"
window=$(wait_window)

geometry=$(xdotool getwindowgeometry --shell "$window")
width=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
[[ $width == 320 && $height == 240 ]] && pass "window is 320x240" || fail "window is ${width}x${height}"

for property in WM_NAME _NET_WM_NAME; do
    value=$(xprop -id "$window" "$property")
    [[ $value == "$property"*' = "Tavolin 2"' ]] && pass "$property is \"Tavolin 2\"" ||
        fail "$property: $value"
done

# The probe must see the server's own cursor over the bare root first, or a
# blank reading over the window would prove nothing.
xdotool mousemove --sync 600 400
cursor=$("$TAVOLIN_TEST_TOOLS/x_probe" cursor)
[[ $cursor == visible* ]] && pass "cursor visible over the root ($cursor)" ||
    fail "cursor over the root: $cursor"
xdotool mousemove --window "$window" --sync 160 120
cursor_blank()
{
    cursor=$("$TAVOLIN_TEST_TOOLS/x_probe" cursor)
    [[ $cursor == blank* ]]
}
until_passes "$hang_limit" cursor_blank && pass "cursor blank over the window ($cursor)" ||
    fail "cursor over the window: $cursor"

# --- the picture --------------------------------------------------------------
# Before the slides begin (the first frames may not be drawn yet, so it is
# awaited for the rest of the lead-in).
background_shown()
{
    screenshot "$window" "$work/early.bmp" &&
        "$TAVOLIN_TEST_TOOLS/shot_check" background "$work/early.bmp" "$back"
}
until_passes "$(lead_in_left)" background_shown &&
    pass "background shown outside the band" || fail "background not shown"

# Frames are never faster than 40 ms but may be slower, so the letters are
# awaited rather than timed.
letters_shown()
{
    screenshot "$window" "$work/scroller.bmp" &&
        "$TAVOLIN_TEST_TOOLS/shot_check" scroller "$work/scroller.bmp" "$back"
}
until_passes "$hang_limit" letters_shown && pass "scroller letters in the band" ||
    fail "no scroller letters in the band"

# --- what does not end it -----------------------------------------------------
xdotool windowfocus --sync "$window" 2>/dev/null || true
"$TAVOLIN_TEST_TOOLS/x_probe" close "$window"
still_running_after 1 && pass "close request ignored" || fail "close request ended the intro"
xdotool key --clearmodifiers space Return q a x F1 F10 BackSpace Tab ctrl+c alt+F4
still_running_after 1 && pass "other keys ignored" || fail "a key other than ESC ended the intro"
xdotool mousemove --window "$window" --sync 100 100 click 1 click 2 click 3 click 4 click 5
still_running_after 1 && pass "mouse clicks ignored" || fail "a mouse click ended the intro"
xprop -id "$window" WM_NAME >/dev/null 2>&1 && pass "window still there" || fail "window gone"

# --- ESC ----------------------------------------------------------------------
xdotool key Escape
wait_exit "$hang_limit"
[[ $exit_status == 0 ]] && pass "ESC ends it with status 0" ||
    fail "after ESC: exit status $exit_status"

# --- no res/ ------------------------------------------------------------------
# On a display that does not exist: any attempt at a window would add a line
# of its own and change nothing else, so the one line proves none was made.
mkdir -p "$work/empty"
status=0
(cd "$work/empty" && env DISPLAY=:999 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy timeout 10 \
    "$TAVOLIN_BUILD_DIR/tavolin2" >"$work/nores.out" 2>"$work/nores.err") || status=$?
lines=$(wc -l <"$work/nores.err")
named=$(grep -c '^tavolin2: cannot load res/: ' "$work/nores.err" || true)
[[ $status == 1 ]] && pass "without res/: exit status 1" || fail "without res/: exit status $status"
[[ $lines == 1 && $named == 1 ]] && pass "without res/: one line naming the folder, no window tried" ||
    { fail "without res/: $lines lines, $named naming the folder"; cat "$work/nores.err"; }
[[ ! -s $work/nores.out ]] || fail "without res/: wrote to stdout"

finish
