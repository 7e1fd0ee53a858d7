#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed `tavolin2` command on sdl12-compat, on a private Xvfb screen
# of the given size: the window it opens has the expected size and shows the
# intro's pixels as sharp blocks.
#   launcher_test.sh SCREEN WINDOW SCALE [VARIABLE=VALUE...]
# e.g. 1920x1080 960x720 3; the variables are the user's own, set before the
# command starts.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
screen=$1 wanted=$2 scale=$3
shift 3

stage=$work/stage
DESTDIR=$stage cmake --install "$TAVOLIN_BUILD_DIR" --prefix /opt/tavolin2 >"$work/install.log"
root=$stage/opt/tavolin2
compat=$(sed -n 's/^compat=//p' "$root/bin/tavolin2")
if [[ ! -e $compat/libSDL-1.2.so.0 ]]; then
    echo "no sdl12-compat in $compat (libsdl1.2-compat, scripts/packages-test.txt); skipping"
    exit 77
fi
res=$(res_folder)
[[ $res == "$TAVOLIN_BUILD_DIR/res" ]] || cp "$res"/* "$root/share/tavolin2/res/"

start_xvfb "${screen}x24"
intro_started=$(now_us)
(cd / && exec env -u SDL_VIDEODRIVER -u SDL12COMPAT_WINDOW_SCALING -u SDL12COMPAT_SCALE_METHOD \
    SDL_AUDIODRIVER=dummy "$@" "$root/bin/tavolin2" >"$work/intro.out" 2>"$work/intro.err") &
intro_pid=$!
window=$(wait_window)

geometry=$(xdotool getwindowgeometry --shell "$window")
size=$(sed -n 's/^WIDTH=//p' <<<"$geometry")x$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
[[ $size == "$wanted" ]] && pass "on a $screen screen the window is $size" ||
    fail "on a $screen screen the window is $size, not $wanted"

# Before the first slide, so the background shows outside the band (the
# first frames may not be drawn yet, so it is awaited for the rest of the
# lead-in).
crisp()
{
    screenshot "$window" "$work/shot.bmp" &&
        "$TAVOLIN_TEST_TOOLS/shot_check" crisp "$work/shot.bmp" "$res/back.dat" "$scale"
}
until_passes "$(lead_in_left)" crisp &&
    pass "every intro pixel is a sharp $scale x $scale block" || fail "the picture is not crisp"

xdotool key Escape
wait_exit "$hang_limit"
[[ $exit_status == 0 ]] && pass "ESC ends it" || fail "after ESC: exit status $exit_status"
finish
