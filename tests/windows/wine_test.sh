#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The unpacked zip run under wine on a private 1920x1080 Xvfb: tavolin2.exe
# opens a 960x720 window titled "Tavolin 2" whose pixels are sharp 3x3 blocks
# of the intro's; --fullscreen, and tavolin2-fullscreen.exe for a
# double-click, cover the screen with the picture 4 times larger at (320, 60)
# on black; the intro started by itself keeps its 320x240 window. Each keeps
# running until ESC, then exits with status 0, and nothing is written into the
# folder, which lies under a path with a space and non-ASCII letters. With
# its display lost, tavolin2.exe ends with status 1.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_package
for tool in wine Xvfb xdotool xprop xdpyinfo unzip import; do
    command -v "$tool" >/dev/null || skip "$tool not installed (scripts/packages-windows.txt)"
done

use_wine

source "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1920x1080x24 || { echo "FAIL: no Xvfb"; exit 1; }
cleanups+=("kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null")

# Unpacked where a user might: a path with a space and non-ASCII letters.
base="$work/my projects/tavolin2 şüğ"
mkdir -p "$base"
unzip -q "$TAVOLIN_WINDOWS_OUT/tavolin2-windows.zip" -d "$base"
folder=$base/tavolin2-windows
if ! pictures_complete "$folder/res"; then
    stand_in_pictures "$folder/res"
    echo "the package's res/ has no pictures yet: using stand-ins"
fi
before=$(cd "$folder" && find . | sort)

# The picture the window shows, against the background outside the
# scroller's band (shot_check): SCALE times larger, filling the window
# (crisp) or at the centre of the screen on black (centred). Tried until the
# frames show, for as long as the slides have not begun.
picture_shows()
{
    local window=$1 check=$2 scale=$3
    for _ in $(seq 10); do
        import -window "$window" "bmp3:$work/shot.bmp" 2>/dev/null &&
            "$TAVOLIN_SHOT_CHECK" "$check" "$work/shot.bmp" "$folder/res/back.dat" "$scale" \
                >"$work/shot.log" 2>&1 && return 0
        sleep 0.5
    done
    cat "$work/shot.log"
    return 1
}

# The intro's window, in window, once it is up; empty if intro_pid ends
# first or it takes a minute.
find_window()
{
    window=
    for _ in $(seq 120); do
        window=$(xdotool search --name '^Tavolin 2$' 2>/dev/null | head -1) || true
        [[ -n $window ]] && break
        kill -0 "$intro_pid" 2>/dev/null || break
        sleep 0.5
    done
}

# The end of intro_pid within 30 s: its status, or empty.
wait_end()
{
    status=
    for _ in $(seq 60); do
        if ! kill -0 "$intro_pid" 2>/dev/null; then
            wait "$intro_pid" && status=0 || status=$?
            break
        fi
        sleep 0.5
    done
}

# One run: window up, its size and picture, frames while it waits, ESC, exit
# status 0.
#   run_intro LABEL PROGRAM SIZE CHECK SCALE [NAME=value...] [-- ARG...]
# CHECK is crisp, centred or - (none); NAME=value is environment for SDL and
# the launcher, ARGs the program's.
run_intro()
{
    local label=$1 program=$2 wanted=$3 check=$4 scale=$5 window= status= size
    shift 5
    local variables=() args=()
    while [[ $# -gt 0 && $1 != -- ]]; do variables+=("$1"); shift; done
    [[ $# -gt 0 ]] && shift
    args=("$@")
    (cd "$folder" && exec env "${variables[@]}" wine "$program" "${args[@]}") >"$work/intro.log" 2>&1 &
    intro_pid=$!
    cleanups+=("kill $intro_pid 2>/dev/null")

    find_window
    if [[ -z $window ]]; then
        cat "$work/intro.log"
        fail "$label: no window titled \"Tavolin 2\""
        return
    fi
    pass "$label: window titled \"Tavolin 2\""
    size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
    [[ $size == "$wanted" ]] && pass "$label: window is $wanted" ||
        fail "$label: window is $size, want $wanted"
    if [[ $check != - ]]; then
        picture_shows "$window" "$check" "$scale" &&
            pass "$label: the picture $scale times larger, sharp ($check)" ||
            fail "$label: the picture is not $scale times larger and sharp ($check)"
    fi

    # Let it run frames; it must not end on its own.
    sleep 3
    kill -0 "$intro_pid" 2>/dev/null && pass "$label: still running before ESC" ||
        fail "$label: ended before ESC"

    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key Escape
    wait_end
    if [[ -z $status ]]; then
        fail "$label: still running 30 s after ESC"
    elif [[ $status -eq 0 ]]; then
        pass "$label: exit status 0 after ESC"
    else
        fail "$label: exit status $status after ESC"
    fi
    grep -v '^ALSA lib' "$work/intro.log" || true
}

# The launcher's options: --help lists them, an unknown one is refused.
status=0
(cd "$folder" && wine tavolin2.exe --help) >"$work/help.out" 2>&1 || status=$?
[[ $status == 0 ]] && grep -q -- --fullscreen "$work/help.out" && grep -q -- --scale "$work/help.out" &&
    pass "tavolin2.exe --help lists --fullscreen and --scale" ||
    fail "tavolin2.exe --help: status $status, $(cat "$work/help.out")"
status=0
(cd "$folder" && wine tavolin2.exe --window) >"$work/refused.out" 2>&1 || status=$?
[[ $status == 2 ]] && grep -q "unknown option '--window'" "$work/refused.out" &&
    pass "tavolin2.exe refuses an unknown option with status 2" ||
    fail "tavolin2.exe --window: status $status, $(cat "$work/refused.out")"

# Wine here has no sound device: the intro warns and runs silent.
run_intro "tavolin2.exe, no sound device" tavolin2.exe 960x720 crisp 3
run_intro "tavolin2.exe --fullscreen" tavolin2.exe 1920x1080 centred 4 -- --fullscreen
run_intro "tavolin2-fullscreen.exe" tavolin2-fullscreen.exe 1920x1080 centred 4
run_intro "tavolin2.exe --scale 1" tavolin2.exe 320x240 crisp 1 -- --scale 1
# Nothing asked of the screen shim: the intro's own window, as it always was.
run_intro "tavolin2-intro.exe alone" tavolin2-intro.exe 320x240 crisp 1

# SDL's disk writer stands in for a sound card, so the module is loaded and
# mixed through SDL_mixer and libmikmod as on Windows; what it wrote must not
# be silence.
if [[ -s $folder/res/zozom.xm ]]; then
    stream=$work/stream.raw
    run_intro "disk audio" tavolin2.exe 960x720 - 3 SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=46 \
        SDL_DISKAUDIOFILE="$(winepath -w "$stream" 2>/dev/null)"
    if grep -q 'tavolin2:' "$work/intro.log"; then
        fail "disk audio: the intro warned about its music"
    fi
    bytes=$(stat -c %s "$stream" 2>/dev/null || echo 0)
    if [[ $bytes -lt 88200 ]]; then
        fail "disk audio: $bytes bytes of sound written, want at least a second's worth"
    elif [[ -z $(tr -d '\0' <"$stream" | head -c 1) ]]; then
        fail "disk audio: the music is silence"
    else
        pass "disk audio: the XM module plays ($bytes bytes mixed)"
    fi
else
    echo "no res/zozom.xm in the package yet: music not checked"
fi

after=$(cd "$folder" && find . | sort)
[[ $after == "$before" ]] && pass "nothing written into its folder" ||
    fail "files appeared: $(comm -13 <(echo "$before") <(echo "$after") | tr '\n' ' ')"

# The display lost under a running tavolin2.exe, the test's own Xvfb killed
# once the window is up: wine reports the intro, which Xlib ends, with status
# 0, and the launcher ends with 1 and one line of its own after Xlib's.
lost_line='tavolin2: the intro was ended from outside (its display lost, or killed)'
(cd "$folder" && exec wine tavolin2.exe) >"$work/lost.out" 2>"$work/lost.err" &
intro_pid=$!
cleanups+=("kill $intro_pid 2>/dev/null")
find_window
if [[ -z $window ]]; then
    fail "display lost: no window to lose"
else
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    wait_end
    [[ $status == 1 ]] && pass "display lost: tavolin2.exe ends with status 1" ||
        fail "display lost: status ${status:-none, still running 30 s on}"
    ours=$(tr -d '\r' <"$work/lost.err" | grep -c -x -F "$lost_line") || true
    [[ $ours == 1 ]] && pass "display lost: one line of its own" ||
        { fail "display lost: the line printed $ours times"; cat "$work/lost.err"; }
fi
finish
