# SPDX-License-Identifier: MIT
# Shared by the release tests: a scratch folder under the build tree, emptied
# first and removed at the end, and the pass/fail tally.
set -euo pipefail
work=$TAVOLIN_TEST_DIR
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
failures=0
pass() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
finish() { [[ $failures -eq 0 ]] || { echo "$failures failed"; exit 1; }; }
