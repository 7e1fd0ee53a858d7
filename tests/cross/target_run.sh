#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Run inside the cross chroot: the target's program under qemu-user, on a
# private X server, opens its window, keeps drawing (two shots of the window
# differ) and ends with status 0, once on SIGTERM and once on ESC.
# Usage: target_run.sh QEMU PROGRAM RES   (RES: the folder of the pictures and the song)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
qemu=$1 program=$2
source "$here/../desktop/lib.sh"
need Xvfb xdotool xwd "$qemu"
start_xvfb || exit 1
run=$work/run
mkdir -p "$run"
ln -s "$3" "$run/res"

start_target()
{
    intro_started=$(now_us)
    (cd "$run" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        "$qemu" "$program" >"$work/intro.out" 2>"$work/intro.err") &
    intro_pid=$!
}

# The scroller moves every frame: two shots taken apart differ.
drawing()
{
    xwd -silent -id "$window" >"$work/a.xwd" && sleep 0.2 &&
        xwd -silent -id "$window" >"$work/b.xwd" && ! cmp -s "$work/a.xwd" "$work/b.xwd"
}

for ending in SIGTERM ESC; do
    start_target
    window=$(wait_window) || { fail "$ending run: no window"; continue; }
    until_passes "$hang_limit" drawing && pass "$ending run: the window keeps drawing" ||
        fail "$ending run: the window does not change"
    if [[ $ending == SIGTERM ]]; then
        kill -TERM "$intro_pid"
    else
        xdotool windowfocus --sync "$window" 2>/dev/null || true
        xdotool key Escape
    fi
    wait_exit "$hang_limit"
    [[ $exit_status == 0 ]] && pass "$ending ends it with status 0" ||
        { fail "after $ending: exit status $exit_status"; cat "$work/intro.err"; }
done
finish
