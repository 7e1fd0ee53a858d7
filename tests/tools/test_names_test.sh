#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every test of the build is named in words: a table's row that GoogleTest
# can only print as "N-byte object <...>" needs a PrintTo beside its type, so
# that ctest's list and a failure's report say which row it is.
# Usage: test_names_test.sh BUILD_DIR
set -euo pipefail
build_dir=$1
list=$(ctest --test-dir "$build_dir" -N)
count=$(grep -c 'Test *#' <<<"$list" || true)
((count > 0)) || { echo "FAIL: ctest lists no tests in $build_dir"; exit 1; }
raw=$(grep -E '[0-9]+-byte object' <<<"$list" || true)
if [[ -n $raw ]]; then
    echo "FAIL: $(wc -l <<<"$raw") tests show a row as raw bytes; give its type a PrintTo:"
    sed -E 's/^ *Test +#[0-9]+: //; s/(object <.{0,24}).*/\1...>/' <<<"$raw" | head -20
    exit 1
fi
echo "ok: all $count tests are named in words"
