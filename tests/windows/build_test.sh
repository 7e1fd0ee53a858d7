#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows package the other Windows tests look at: the libraries
# (cached outside the tree after the first run), tavolin2.exe, the folder and
# the zip. Uses the build tree's icon, or a stand-in while it has none.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

icon=$TAVOLIN_WINDOWS_ICON
if [[ ! -s $icon ]]; then
    icon=$TAVOLIN_WINDOWS_OUT/stand-in.ico
    mkdir -p "$TAVOLIN_WINDOWS_OUT"
    stand_in_icon "$icon"
    echo "no icon at $TAVOLIN_WINDOWS_ICON: using a stand-in"
fi
start=$SECONDS
"$TAVOLIN_SOURCE_DIR/scripts/windows-build.sh" "$TAVOLIN_WINDOWS_OUT" "$icon" "$TAVOLIN_RES_DIR"
echo "package built in $((SECONDS - start)) s"
