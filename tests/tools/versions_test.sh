#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The version check the configure step runs (cmake/versions.cmake): the
# project's own NEWS.md and debian/changelog pass it, and a small pair of
# files spoiled one way at a time is refused, naming what differs.
# Usage: versions_test.sh SOURCE_DIR PROJECT_VERSION SCRATCH_DIR
set -euo pipefail
source_dir=$1
version=$2
work=$3
rm -rf "$work" && mkdir -p "$work"
failures=0
# CMake wraps its messages; the words are compared on one line.
check() { # NEWS CHANGELOG [VERSION]
    local status=0
    out=$(cmake -DTAVOLIN_NEWS="$1" -DTAVOLIN_CHANGELOG="$2" -DTAVOLIN_VERSION="${3:-}" \
        -P "$source_dir/cmake/versions.cmake" 2>&1) || status=$?
    out=$(tr -s ' \n' '  ' <<<"$out")
    return $status
}
if check "$source_dir/NEWS.md" "$source_dir/debian/changelog" "$version"; then
    echo "ok: NEWS.md and debian/changelog agree with $version"
else
    echo "FAIL: the project's own files are refused:"; echo "$out"; failures=1
fi

entry() { # VERSION DATE
    printf 'tavolin2 (%s) unstable; urgency=medium\n\n  * A change.\n\n' "$1"
    printf ' -- Tavolin 2 developers <tavolin2@example.org>  %s 12:00:00 +0000\n\n' "$2"
}
entry 1.1.0 "Tue, 03 Mar 2026" >"$work/changelog"
entry 1.0.0 "Sun, 1 Feb 2026" >>"$work/changelog"
news() { # HEADING...
    echo "# What each version brought"
    for heading; do printf '\n## %s\n\n- A change.\n' "$heading"; done
}
news "1.1.0 (2026-03-03)" "1.0.0 (2026-02-01)" >"$work/good.md"
if check "$work/good.md" "$work/changelog" 1.1.0; then
    echo "ok: a matching pair passes"
else
    echo "FAIL: a matching pair is refused:"; echo "$out"; failures=1
fi

# name | NEWS headings | project version | what the refusal must say
while IFS='|' read -r name headings project want; do
    IFS=';' read -ra list <<<"$headings"
    news "${list[@]}" >"$work/$name.md"
    if check "$work/$name.md" "$work/changelog" "$project"; then
        echo "FAIL: $name passes"; failures=1
    elif ! grep -qF "$want" <<<"$out"; then
        echo "FAIL: $name is refused without \"$want\":"; echo "$out"; failures=1
    else
        echo "ok: $name is refused: $want"
    fi
done <<'EOF_ROWS'
version_missing|1.1.0 (2026-03-03)|1.1.0|versions 1.1.0; debian/changelog 1.1.0, 1.0.0
order_swapped|1.0.0 (2026-02-01);1.1.0 (2026-03-03)|1.1.0|versions 1.0.0, 1.1.0
date_differs|1.1.0 (2026-03-04);1.0.0 (2026-02-01)|1.1.0|dates 1.1.0 2026-03-04, debian/changelog 2026-03-03
heading_undated|1.1.0;1.0.0 (2026-02-01)|1.1.0|is not "## VERSION (YYYY-MM-DD)"
project_ahead|1.1.0 (2026-03-03);1.0.0 (2026-02-01)|1.2.0|top entry is version '1.1.0', the project's 1.2.0
EOF_ROWS
((failures == 0)) || exit 1
