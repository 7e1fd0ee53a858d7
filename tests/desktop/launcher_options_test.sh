#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the `tavolin2` launcher takes: --help lists its options and ends with
# status 0; an unknown option, a --scale that is no whole number from 1, or
# --fullscreen with --scale is refused with status 2 and one line saying why,
# before anything starts. (The options at work: launcher_test.sh.)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
launcher=$TAVOLIN_BUILD_DIR/run/tavolin2

status=0
"$launcher" --help >"$work/help.out" 2>&1 || status=$?
[[ $status == 0 ]] && pass "--help ends with status 0" || fail "--help: status $status"
for option in --fullscreen --scale --help; do
    grep -q -- "$option" "$work/help.out" && pass "--help names $option" || fail "--help lacks $option"
done

# ARGS | what the line must say
refused=(
    "--window|unknown option '--window'"
    "--scale|--scale needs a number"
    "--scale 0|not '0'"
    "--scale 2x|not '2x'"
    "--scale=-1|not '-1'"
    "--fullscreen --scale 2|exclude each other"
)
for row in "${refused[@]}"; do
    args=${row%%|*} want=${row#*|}
    status=0
    # No display: were it not refused, the intro would fail to start instead.
    # shellcheck disable=SC2086
    env -u DISPLAY SDL_VIDEODRIVER=none "$launcher" $args >"$work/out" 2>"$work/err" || status=$?
    if [[ $status == 2 && $(wc -l <"$work/err") == 1 ]] && grep -qF -- "$want" "$work/err"; then
        pass "$args: refused ($(cat "$work/err"))"
    else
        fail "$args: status $status, said: $(cat "$work/err" "$work/out")"
    fi
done
finish
