#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The `tavolin2` launcher on a private Xvfb screen of the given size: the
# window it opens has the expected size and shows the intro's pixels as sharp
# blocks, and ESC ends it with status 0. Either the installed command, the
# build tree's launcher, that launcher started by the command `make run` runs
# after building, or the build tree's programs copied to another folder. The
# installed tree and the copy lie in a folder whose path holds a space and
# non-ASCII letters.
#   launcher_test.sh installed|build-tree|make-run|build-copy|classic-shim SCREEN WINDOW SCALE [ARG...]
# e.g. installed 1920x1080 960x720 3 (classic-shim asks the shim for a window
# SCALE times larger unless --fullscreen is given). An ARG starting with -- is the
# launcher's (--fullscreen: the window covers the screen and shows the picture
# SCALE times at its centre on black, the pointer hidden); VARIABLE=VALUE is
# the user's own, set before the command starts; "classic" runs it on classic
# SDL 1.2 where the machine has sdl12-compat too, ahead of which it puts the
# system's library folder, as a user could.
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
    classic)
        classic=$("$TAVOLIN_SOURCE_DIR/scripts/sdl12-compat.sh" classic 2>"$work/sdl.err") ||
            skip "$(cat "$work/sdl.err")"
        variables+=(LD_LIBRARY_PATH="$(dirname "$classic")")
        ;;
    *) variables+=("$arg") ;;
    esac
done
# The awkward folder the installed tree and the copy lie in.
base="$work/my projects/tavolin2 şüğ"

case $from in
installed)
    stage=$base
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
build-copy)
    # The build tree's programs and res/ in the same layout elsewhere.
    mkdir -p "$base/run"
    cp -r "$TAVOLIN_BUILD_DIR"/{tavolin2,tavolin2-launcher,screen-size,tavolin2-screen.so,res} "$base/"
    cp "$TAVOLIN_BUILD_DIR/run/tavolin2" "$base/run/"
    launcher=$base/run/tavolin2
    command=("$launcher" "${options[@]}")
    res=$base/res
    [[ -s $res/back.dat ]] || fail "the build made no $res/back.dat"
    ;;
classic-shim)
    # What the launcher's --fullscreen and --scale=N do where the system has
    # classic SDL 1.2 alone: the screen shim preloaded into the plain program,
    # by name, as the launcher does it.
    "$TAVOLIN_SOURCE_DIR/scripts/sdl12-compat.sh" classic 2>"$work/sdl.err" >/dev/null ||
        skip "$(cat "$work/sdl.err")"
    launcher=$TAVOLIN_BUILD_DIR/run/tavolin2
    request=fullscreen
    [[ $check == centred ]] || request=$scale
    variables+=(LD_PRELOAD=tavolin2-screen.so LD_LIBRARY_PATH="$TAVOLIN_BUILD_DIR"
                TAVOLIN2_SCREEN=$request SDL_VIDEODRIVER=x11)
    command=(bash -c 'cd "$1" && exec ./tavolin2' - "$TAVOLIN_BUILD_DIR")
    res=$TAVOLIN_BUILD_DIR/res
    [[ -s $res/back.dat ]] || fail "the build made no $res/back.dat"
    ;;
*)
    echo "launcher_test.sh: installed, build-tree, make-run, build-copy or classic-shim, not $from" >&2
    exit 2
    ;;
esac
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
