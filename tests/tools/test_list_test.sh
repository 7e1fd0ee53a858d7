#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# ctest's list of the build reads as a table of cases: every test named in
# words (a table's row that GoogleTest can only print as "N-byte object <...>"
# needs a PrintTo beside its type, so that a failure says which row it is),
# and every test carrying a label (tests/CMakeLists.txt), since make check
# chooses its tests by the label "quick" and would silently leave out one
# without any.
# Usage: test_list_test.sh BUILD_DIR
set -euo pipefail
build_dir=$1
list=$(ctest --test-dir "$build_dir" -N)
count=$(grep -c 'Test *#' <<<"$list" || true)
((count > 0)) || { echo "FAIL: ctest lists no tests in $build_dir"; exit 1; }
failures=0
raw=$(grep -E '[0-9]+-byte object' <<<"$list" || true)
if [[ -n $raw ]]; then
    echo "FAIL: $(wc -l <<<"$raw") tests show a row as raw bytes; give its type a PrintTo:"
    sed -E 's/^ *Test +#[0-9]+: //; s/(object <.{0,24}).*/\1 ...>/' <<<"$raw" | head -20
    failures=1
fi
unlabelled=$(ctest --test-dir "$build_dir" -N -LE '.' | grep 'Test *#' || true)
if [[ -n $unlabelled ]]; then
    echo "FAIL: $(wc -l <<<"$unlabelled") tests carry no label (quick, slow, ...):"
    sed -E 's/^ *Test +#[0-9]+: //' <<<"$unlabelled" | head -20
    failures=1
fi
((failures == 0)) || exit 1
echo "ok: all $count tests are named in words and labelled"
