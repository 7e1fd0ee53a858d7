#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tavolin2.exe under wine against the launchers' table of cases
# (tests/support/launcher_cases.txt, which the Linux command meets too), on a
# private Xvfb of each size the table names: what it refuses and how, and the
# TAVOLIN2_SCREEN it starts the intro with, here a stand-in that writes it
# down in the folder it runs in and ends with status 5. The launchers lie in
# a folder whose path holds a space and non-ASCII letters. --help reads as
# the Linux command's does, and tavolin2-fullscreen.exe is tavolin2.exe
# --fullscreen.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../support/launcher_cases.sh"
need_package
for tool in wine Xvfb; do
    command -v "$tool" >/dev/null || skip "$tool not installed (scripts/packages-windows.txt)"
done
use_wine
source "$(dirname "$0")/../support/xvfb.sh"

folder="$work/my projects/tavolin2 şüğ"
mkdir -p "$folder"
cp "$pkg/tavolin2.exe" "$pkg/tavolin2-fullscreen.exe" "$folder/"
cat >"$work/intro.c" <<'INTRO'
#include <stdio.h>
#include <windows.h>
int WINAPI WinMain(HINSTANCE a, HINSTANCE b, LPSTR c, int d)
{
    char value[64];
    if (GetEnvironmentVariableA("TAVOLIN2_SCREEN", value, sizeof value) == 0)
        lstrcpyA(value, "unset");
    FILE* out = fopen("started.txt", "w");
    fprintf(out, "%s\n", value);
    fclose(out);
    return 5;
}
INTRO
$host-gcc -mwindows -o "$folder/tavolin2-intro.exe" "$work/intro.c"

# One run of a launcher: its status, first line printed and what started.
run_launcher()
{
    local program=$1
    shift
    rm -f "$folder/started.txt"
    status=0
    (cd / && exec env -u TAVOLIN2_SCREEN "${case_env[@]}" wine "$folder/$program" "$@") \
        >"$work/out" 2>"$work/err" || status=$?
    output=$(cat "$work/out" "$work/err" | tr -d '\r' | head -n1)
    [[ -n $output ]] || output=-
    starts=-
    [[ -f $folder/started.txt ]] && starts=$(tr -d '\r' <"$folder/started.txt")
    return 0
}

run_case()
{
    [[ $case_screen == "$screen" ]] || return 0
    run_launcher tavolin2.exe "${case_args[@]}"
    check_launcher_case "$screen: ${case_env[*]@Q} ${case_args[*]@Q}" "$status" "$output" "$starts"
}

screens=$(grep -v '^#' "$launcher_cases" | cut -d'|' -f1 | xargs -n1 | sort -u)
for screen in $screens; do
    # Without a display wine starts nothing at all.
    [[ $screen == none ]] && continue
    start_xvfb "${screen}x24" || { echo "FAIL: no Xvfb"; exit 1; }
    each_launcher_case run_case
    # The wine server keeps the display it started on.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null || true
done

start_xvfb 1920x1080x24 || { echo "FAIL: no Xvfb"; exit 1; }
cleanups+=("kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null")
case_env=()
run_launcher tavolin2.exe --help
tr -d '\r' <"$work/out" >"$work/help.exe"
"$TAVOLIN_LINUX_LAUNCHER" --help >"$work/help.linux"
cmp -s "$work/help.exe" "$work/help.linux" && pass "--help reads as the Linux command's" ||
    fail "--help differs from the Linux command's: $(diff "$work/help.linux" "$work/help.exe" | tr '\n' ' ')"
run_launcher tavolin2-fullscreen.exe
[[ $status == "$intro_status" && $starts == fullscreen ]] &&
    pass "tavolin2-fullscreen.exe starts the intro fullscreen" ||
    fail "tavolin2-fullscreen.exe: status $status, started with '$starts'"
run_launcher tavolin2-fullscreen.exe --scale 2
[[ $status == 2 && $output == *"exclude each other" ]] &&
    pass "tavolin2-fullscreen.exe refuses --scale" ||
    fail "tavolin2-fullscreen.exe --scale 2: status $status, printed '$output'"
finish
