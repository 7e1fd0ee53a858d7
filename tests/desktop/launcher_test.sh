#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The `tavolin2` launcher on sdl12-compat, on a private Xvfb screen of the
# given size: the window it opens has the expected size and shows the intro's
# pixels as sharp blocks, and ESC ends it with status 0. Either the installed
# command, the build tree's launcher, or that launcher started by the command
# `make run` runs after building.
#   launcher_test.sh installed|build-tree|make-run|classic-shim SCREEN WINDOW SCALE [ARG...]
# e.g. installed 1920x1080 960x720 3 (classic-shim asks the shim for a window
# SCALE times larger unless --fullscreen is given). An ARG starting with -- is the
# launcher's (--fullscreen: the window covers the screen and shows the picture
# SCALE times at its centre on black, the pointer hidden); VARIABLE=VALUE is
# the user's own, set before the command starts.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
from=$1 screen=$2 wanted=$3 scale=$4
shift 4
options=() variables=() check=crisp
for arg; do
    case $arg in
    --fullscreen) options+=("$arg") check=centred ;;
    --*) options+=("$arg") ;;
    *) variables+=("$arg") ;;
    esac
done

case $from in
installed)
    stage=$work/stage
    DESTDIR=$stage cmake --install "$TAVOLIN_BUILD_DIR" --prefix /opt/tavolin2 >"$work/install.log"
    root=$stage/opt/tavolin2
    launcher=$root/bin/tavolin2
    command=("$launcher" "${options[@]}")
    res=$(res_folder)
    [[ $res == "$TAVOLIN_BUILD_DIR/res" ]] || cp "$res"/* "$root/share/tavolin2/res/"
    ;;
build-tree)
    launcher=$TAVOLIN_BUILD_DIR/run/tavolin2
    command=("$launcher" "${options[@]}")
    res=$TAVOLIN_BUILD_DIR/res
    [[ -s $res/back.dat ]] || fail "the build made no $res/back.dat"
    ;;
make-run)
    # The run step's own command, as make prints it without running anything
    # (the set-up and the build before it are only printed too).
    launcher=$TAVOLIN_BUILD_DIR/run/tavolin2
    step=$(make -s -n -C "$TAVOLIN_SOURCE_DIR" run BUILD="$TAVOLIN_BUILD_DIR" | tail -n1)
    echo "make run's last step: $step"
    command=(bash -c "$step")
    # The build tree's launcher runs the intro in the build tree, on its res/.
    res=$TAVOLIN_BUILD_DIR/res
    [[ -s $res/back.dat ]] || fail "the build made no $res/back.dat"
    ;;
classic-shim)
    # What the launcher's --fullscreen and --scale=N do where the system has
    # classic SDL 1.2 alone: the screen shim preloaded into the plain program.
    "$TAVOLIN_SOURCE_DIR/scripts/sdl12-compat.sh" classic 2>"$work/sdl.err" >/dev/null ||
        skip "$(cat "$work/sdl.err")"
    launcher=$TAVOLIN_BUILD_DIR/run/tavolin2
    request=fullscreen
    [[ $check == centred ]] || request=$scale
    variables+=(LD_PRELOAD="$TAVOLIN_BUILD_DIR/tavolin2-screen.so" TAVOLIN2_SCREEN=$request
                SDL_VIDEODRIVER=x11)
    command=(bash -c 'cd "$1" && exec ./tavolin2' - "$TAVOLIN_BUILD_DIR")
    res=$TAVOLIN_BUILD_DIR/res
    [[ -s $res/back.dat ]] || fail "the build made no $res/back.dat"
    ;;
*)
    echo "launcher_test.sh: installed, build-tree, make-run or classic-shim, not $from" >&2
    exit 2
    ;;
esac
# sdl12-compat in its own folder, which the launcher puts first (Debian 12),
# or as the system's SDL 1.2 (Debian 13), which names its own settings. The
# window's scaling is sdl12-compat's; fullscreen is the shim's, on either SDL.
compat=$(sed -n 's/^compat=//p' "$launcher")
system_sdl=$(dirname "$compat")/libSDL-1.2.so.0
if [[ $check != centred && ! -e $compat/libSDL-1.2.so.0 ]] &&
    ! grep -q SDL12COMPAT_ "$(readlink -f "$system_sdl")" 2>/dev/null; then
    skip "no sdl12-compat in $compat nor as $system_sdl (libsdl1.2-compat, scripts/packages-test.txt)"
fi

start_xvfb "${screen}x24"
intro_started=$(now_us)
(cd / && exec env -u SDL_VIDEODRIVER -u SDL12COMPAT_WINDOW_SCALING -u SDL12COMPAT_SCALE_METHOD \
    SDL_AUDIODRIVER=dummy "${variables[@]}" "${command[@]}" >"$work/intro.out" 2>"$work/intro.err") &
intro_pid=$!
window=$(wait_window)

geometry=$(xdotool getwindowgeometry --shell "$window")
size=$(sed -n 's/^WIDTH=//p' <<<"$geometry")x$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
[[ $size == "$wanted" ]] && pass "on a $screen screen the window is $size" ||
    fail "on a $screen screen the window is $size, not $wanted"

# Fullscreen, what the screen shows: classic SDL draws into a window of its
# own over the one that carries the title.
shot_of=$window
[[ $check == centred ]] && shot_of=root
# Before the first slide, so the background shows outside the band (the
# first frames may not be drawn yet, so it is awaited for the rest of the
# lead-in).
crisp()
{
    screenshot "$shot_of" "$work/shot.bmp" &&
        "$TAVOLIN_TEST_TOOLS/shot_check" "$check" "$work/shot.bmp" "$res/back.dat" "$scale"
}
if [[ $check == centred ]]; then
    until_passes "$(lead_in_left)" crisp &&
        pass "the picture is $scale times larger at the centre, sharp, on black" ||
        fail "the picture is not sharp and centred on black"
    cursor=$("$TAVOLIN_TEST_TOOLS/x_probe" cursor)
    [[ $cursor == blank* ]] && pass "the pointer is hidden ($cursor)" ||
        fail "the pointer shows: $cursor"
else
    until_passes "$(lead_in_left)" crisp &&
        pass "every intro pixel is a sharp $scale x $scale block" || fail "the picture is not crisp"
fi

# No window manager gives the window the focus here: classic SDL takes none
# of its own, and the pointer may rest outside a window smaller than the screen.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Escape
wait_exit "$hang_limit"
[[ $exit_status == 0 ]] && pass "ESC ends it" || fail "after ESC: exit status $exit_status"
finish
