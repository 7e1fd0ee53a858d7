#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The `tavolin2` command against the launchers' table of cases
# (tests/support/launcher_cases.txt, which tavolin2.exe meets too): on each
# screen size, what it refuses and how, and what it starts the intro with.
# Run from a folder whose path holds a space and non-ASCII letters, in the
# build tree's layout (build/run/tavolin2) and the installed one
# (/usr/games/tavolin2), with a stand-in intro that writes down the
# TAVOLIN2_SCREEN and the folder it finds: the screen shim preloaded into it
# by name must load without a word from the loader. The intro itself on
# such a path: launcher_test.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/../support/launcher_cases.sh"

base="$work/my projects/tavolin2 şüğ"
started=$work/started
stand_in()
{
    cat >"$1" <<'INTRO'
#!/bin/sh
{ echo "${TAVOLIN2_SCREEN-unset}"; pwd; } >"$TAVOLIN_TEST_STARTED"
exit 5
INTRO
    chmod +x "$1"
}

# The build tree's layout: the programs, and res/, in the folder above run/.
tree=$base/build
mkdir -p "$tree/run"
cp "$TAVOLIN_BUILD_DIR"/{tavolin2-launcher,screen-size,tavolin2-screen.so} "$tree/"
cp "$TAVOLIN_BUILD_DIR/run/tavolin2" "$tree/run/"
stand_in "$tree/tavolin2"
# The installed layout, the package's.
stage=$base/stage
DESTDIR=$stage cmake --install "$TAVOLIN_BUILD_DIR" --prefix /usr >"$work/install.log"
stand_in "$stage/usr/libexec/tavolin2/tavolin2"
layouts=("build tree|$tree/run/tavolin2|$tree" "installed|$stage/usr/games/tavolin2|$stage/usr/share/tavolin2")

run_case()
{
    [[ $case_screen == "$screen" ]] || return 0
    local layout name command data status output starts
    for layout in "${layouts[@]}"; do
        IFS='|' read -r name command data <<<"$layout"
        rm -f "$started"
        status=0
        (cd / && exec env -u TAVOLIN2_SCREEN -u SDL12COMPAT_WINDOW_SCALING -u SDL_VIDEODRIVER \
            TAVOLIN_TEST_STARTED="$started" "${case_env[@]}" "$command" "${case_args[@]}") \
            >"$work/out" 2>"$work/err" || status=$?
        output=$(cat "$work/out" "$work/err" | head -n1)
        [[ -n $output ]] || output=-
        starts=-
        if [[ -f $started ]]; then
            starts=$(sed -n 1p "$started")
            [[ $(sed -n 2p "$started") == "$data" ]] ||
                fail "$name, $screen, ${case_args[*]}: the intro ran in $(sed -n 2p "$started")"
        fi
        check_launcher_case "$name, $screen: ${case_env[*]@Q} ${case_args[*]@Q}" "$status" "$output" \
            "$starts"
    done
}

screens=$(grep -v '^#' "$launcher_cases" | cut -d'|' -f1 | xargs -n1 | sort -u)
for screen in $screens; do
    if [[ $screen == none ]]; then
        unset DISPLAY WAYLAND_DISPLAY
        each_launcher_case run_case
        continue
    fi
    start_xvfb "${screen}x24"
    each_launcher_case run_case
    kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
done
finish
