#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows package the other Windows tests look at: tavolin2.exe,
# the folder and the zip, from the libraries' cache only (fetching sources is
# make test's set-up, never a test's). Uses the build tree's icon, or a
# stand-in while it has none. When it skips, it takes away any older package
# and leaves its reason for the other tests, which then skip too.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

mkdir -p "$TAVOLIN_WINDOWS_OUT"
rm -f "$skipped"
if ! "$TAVOLIN_SOURCE_DIR/scripts/windows-deps.sh" --cached >/dev/null; then
    rm -rf "$pkg" "$pkg.zip"
    echo "the Windows libraries are not built (make test or scripts/windows-deps.sh)" >"$skipped"
    skip "$(cat "$skipped")"
fi
icon=$TAVOLIN_WINDOWS_ICON
if [[ ! -s $icon ]]; then
    icon=$TAVOLIN_WINDOWS_OUT/stand-in.ico
    stand_in_icon "$icon"
    echo "no icon at $TAVOLIN_WINDOWS_ICON: using a stand-in"
fi
start=$SECONDS
TAVOLIN_WINDOWS_CACHED=1 "$TAVOLIN_SOURCE_DIR/scripts/windows-build.sh" "$TAVOLIN_WINDOWS_OUT" \
    "$icon" "$TAVOLIN_RES_DIR"
echo "package built in $((SECONDS - start)) s"
