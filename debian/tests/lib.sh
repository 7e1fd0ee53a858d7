# SPDX-License-Identifier: MIT
# Shared by the autopkgtests (window, big-screen), which source it from the
# source tree as autopkgtest runs them; it uses only installed programs:
#   pass, fail, finish      results, and the summary that ends a test
#   until_passes            a condition polled with a limit
#   start_intro [OPTION...] the installed command started from /, its sound
#                           on SDL's dummy driver, its window found into $window
#   end_with_escape LABEL   ESC, then the status it ended with
work=${AUTOPKGTEST_TMP:-$(mktemp -d)}
command=/usr/games/tavolin2
hang_limit=60
intro_pid=
failures=0
source tests/support/xvfb.sh

cleanup()
{
    [[ -n $intro_pid ]] && kill "$intro_pid" 2>/dev/null && wait "$intro_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    [[ -n ${AUTOPKGTEST_TMP:-} ]] || rm -rf "$work"
}
trap cleanup EXIT
pass() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# until_passes SECONDS COMMAND...: COMMAND until it succeeds, or fails when
# SECONDS have gone by.
until_passes()
{
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

# start_intro [OPTION...]: the command with OPTIONs in the background; false,
# its errors printed, when no window titled "Tavolin 2" shows.
start_intro()
{
    (cd / && exec env SDL_AUDIODRIVER=dummy "$command" "$@" >"$work/intro.out" 2>"$work/intro.err") &
    intro_pid=$!
    window=
    until_passes "$hang_limit" find_window && [[ -n $window ]] ||
        { cat "$work/intro.err"; return 1; }
}
# (A command that has ended stops the search at once.)
find_window()
{
    kill -0 "$intro_pid" 2>/dev/null || return 0
    window=$(xdotool search --onlyvisible --name '^Tavolin 2$' 2>/dev/null | head -n1) || true
    [[ -n $window ]]
}

# end_with_escape LABEL: ESC ends the intro with status 0.
end_with_escape()
{
    local status=0
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key Escape
    if until_passes "$hang_limit" ended; then
        wait "$intro_pid" || status=$?
        intro_pid=
        [[ $status == 0 ]] && pass "$1: ESC ended it with status 0" ||
            fail "$1: ESC ended it with status $status"
    else
        fail "$1: still running $hang_limit s after ESC"
    fi
}
ended() { ! kill -0 "$intro_pid" 2>/dev/null; }

# finish: the test's status, after the intro's errors where a check failed.
finish()
{
    if ((failures > 0)); then
        cat "$work/intro.err"
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
}
