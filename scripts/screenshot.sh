#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes a screenshot of the real intro in a real X window (a private Xvfb), as
# the window tests do, e.g. for the README:
#   scripts/screenshot.sh docs/screenshot.png [SECONDS [BUILD_DIR]]
# SECONDS after the window appears (default 21: the first slide fully faded
# in, the scroller running). Uses the build's res/, or the tests' stand-in
# pictures when the build has not made them all.
set -euo pipefail
out=$(realpath -m "$1")
seconds=${2:-21}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
export TAVOLIN_BUILD_DIR=$(realpath "${3:-$source_dir/build}")
export TAVOLIN_TEST_TOOLS=$TAVOLIN_BUILD_DIR/tests/desktop
[[ -x $TAVOLIN_BUILD_DIR/tests/support/standin_res ]] || {
    echo "build the tests first (make test, or cmake with -DBUILD_TESTING=ON)" >&2
    exit 1
}
source "$source_dir/tests/desktop/lib.sh"
start_xvfb
run=$(make_run_folder)
start_intro "$run"
window=$(wait_window)
xdotool mousemove 600 400
sleep "$seconds"
import -window "$window" "png:$out"
echo "wrote $out ($(identify -format '%wx%h' "$out"))"
