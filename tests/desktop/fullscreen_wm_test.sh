#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fullscreen under a real window manager, as the launcher's --fullscreen
# starts it (the screen shim preloaded, TAVOLIN2_SCREEN=fullscreen): openbox
# with a tint2 panel on a private 1920 x 1080 Xvfb. The window manager holds
# the intro's window fullscreen (_NET_WM_STATE), without a frame, over the
# panel and active; Alt+Tab to another window and back gives it back whole,
# the part the other window hid drawn again;
# the window manager's own toggle takes fullscreen away and gives it back;
# ESC still ends it with status 0. The argument names the SDL 1.2 (classic or
# compat); the test skips where this machine lacks it.
#   fullscreen_wm_test.sh classic|compat
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

need Xvfb openbox tint2 wmctrl xprop xdotool xmessage import
use_sdl "$1"
start_xvfb 1920x1080x24
helpers=()
trap 'for p in "${helpers[@]}"; do kill "$p" 2>/dev/null; done; cleanup' EXIT

# --- the desktop --------------------------------------------------------------
HOME=$work openbox --config-file /etc/xdg/openbox/rc.xml >"$work/openbox.log" 2>&1 &
helpers+=($!)
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
until_passes "$hang_limit" wm_ready || skip "openbox did not start: $(cat "$work/openbox.log")"
HOME=$work tint2 >"$work/tint2.log" 2>&1 &
helpers+=($!)
panel_up() { xdotool search --onlyvisible --class tint2 >/dev/null; }
until_passes "$hang_limit" panel_up || fail "no tint2 panel: $(cat "$work/tint2.log")"

# --- fullscreen ---------------------------------------------------------------
run=$(make_run_folder)
LD_PRELOAD=tavolin2-screen.so LD_LIBRARY_PATH=$TAVOLIN_BUILD_DIR${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} \
    TAVOLIN2_SCREEN=fullscreen start_intro "$run"
window=$(wait_window)
window_hex=$(printf '0x%x' "$window")

# The window manager's view of the intro: fullscreen, no frame, 1920 x 1080
# at 0, 0, and (with ACTIVE) the active window.
held_fullscreen()
{
    local state frame geometry
    state=$(xprop -id "$window" _NET_WM_STATE)
    frame=$(xprop -id "$window" _NET_FRAME_EXTENTS)
    geometry=$(xdotool getwindowgeometry "$window" | tr -s ' \n' ' ')
    echo "$state; $frame; $geometry"
    [[ $state == *_NET_WM_STATE_FULLSCREEN* && $frame == *'= 0, 0, 0, 0' &&
        $geometry == *'Position: 0,0'*'Geometry: 1920x1080'* ]] || return 1
    [[ ${1-} != active ]] || active_is "$window_hex"
}
active_is()
{
    local active
    active=$(xprop -root _NET_ACTIVE_WINDOW)
    echo "active: $active"
    [[ $active == *"# $1" ]]
}
until_passes "$hang_limit" held_fullscreen active &&
    pass "fullscreen in the window manager's eyes: no frame, 1920x1080 at 0,0, active" ||
    fail "not held fullscreen"

# The panel sits on the bottom 30 lines, inside the black below the picture.
over_panel()
{
    screenshot root "$work/shot.bmp" &&
        "$TAVOLIN_TEST_TOOLS/shot_check" centred "$work/shot.bmp" "$run/res/back.dat" 4
}
until_passes "$(lead_in_left)" over_panel && pass "over the panel: the whole screen is the intro's" ||
    fail "the screen is not the intro's alone"

# --- away and back ------------------------------------------------------------
# Where the other window will lie over the picture: the background's top left
# corner, which no frame changes.
corner() { import -window root -crop 80x100+320+100 "bmp3:$1"; }
corner "$work/corner-before.bmp"
xmessage -geometry 300x100+100+100 away >/dev/null 2>&1 &
helpers+=($!)
other=
found_other() { other=$(xdotool search --onlyvisible --name '^xmessage$' | head -n1) && [[ -n $other ]]; }
until_passes "$hang_limit" found_other || fail "no second window"
other_hex=$(printf '0x%x' "$other")
until_passes "$hang_limit" active_is "$other_hex" && pass "another window took the focus" ||
    fail "the other window never became active"
covered() { corner "$work/corner-covered.bmp" && ! cmp -s "$work/corner-before.bmp" "$work/corner-covered.bmp"; }
until_passes "$hang_limit" covered || fail "the other window does not lie over the picture"
# Alt+Tab, pressed again while the other window stays active: on a loaded
# machine the window manager can still be busy giving that window the focus
# and let the first press go. Each press is given a few seconds to switch
# before the next, so that two cannot cycle back to the other window.
tabbed_back()
{
    local i
    if active_is "$other_hex" >/dev/null; then
        xdotool key alt+Tab
        for ((i = 0; i < 50; i++)); do
            active_is "$other_hex" >/dev/null || break
            sleep 0.1
        done
    fi
    held_fullscreen active
}
until_passes "$hang_limit" tabbed_back && pass "Alt+Tab back: fullscreen again" ||
    fail "after Alt+Tab back: not fullscreen"
# The part the other window hid is drawn again, not left as it was.
uncovered() { corner "$work/corner-after.bmp" && cmp -s "$work/corner-before.bmp" "$work/corner-after.bmp"; }
until_passes "$hang_limit" uncovered && pass "Alt+Tab back: the picture whole again" ||
    fail "after Alt+Tab back: the part the other window hid is not the picture"

# --- the window manager's own toggle ------------------------------------------
wmctrl -i -r "$window" -b remove,fullscreen
left_fullscreen() { ! xprop -id "$window" _NET_WM_STATE | grep -q FULLSCREEN; }
until_passes "$hang_limit" left_fullscreen && pass "the window manager takes fullscreen away" ||
    fail "still fullscreen after the window manager's toggle"
wmctrl -i -r "$window" -b add,fullscreen
until_passes "$hang_limit" held_fullscreen && pass "and gives it back" ||
    fail "not fullscreen again after the toggle"

# --- ESC ----------------------------------------------------------------------
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key Escape
wait_exit "$hang_limit"
[[ $exit_status == 0 ]] && pass "ESC ends it with status 0" ||
    fail "after ESC: exit status $exit_status; $(cat "$work/intro.err")"
finish
