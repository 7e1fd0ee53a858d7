#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Lays out the project's own C and C++ as .clang-format says, with the one
# clang-format that scripts/packages-test.txt pins (Debian 12 and 13 both
# have it, so every machine formats alike). With --check it changes nothing
# and fails naming each file whose layout differs, and each file over 300
# lines without an index in its header and section banners.
#   scripts/format.sh                  format the tree in place (make format)
#   scripts/format.sh --check [PROGRAM]   the test tools.format, with the
#                                      clang-format the build found
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
check=0
if [[ ${1:-} == --check ]]; then
    check=1
    shift
fi
pinned=$(grep -xE 'clang-format-[0-9]+' "$top/scripts/packages-test.txt")
program=${1:-$pinned}
command -v "$program" >/dev/null || {
    echo "format: no $program (scripts/packages-test.txt; make check-deps installs it)" >&2
    exit 1
}
cd "$top"
# Every C and C++ file of ours, in name order; the build folders lie outside
# these.
mapfile -t files < <(find src tools tests bench packaging web -type f \
    \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort)
((${#files[@]} > 0)) || { echo "format: no C or C++ files under $top" >&2; exit 1; }

if ((check == 0)); then
    "$program" -i "${files[@]}"
    echo "format: ${#files[@]} files laid out by $program"
    exit 0
fi

failures=0
differ=()
for f in "${files[@]}"; do
    "$program" --dry-run -Werror "$f" >/dev/null 2>&1 || differ+=("$f")
done
if ((${#differ[@]} > 0)); then
    echo "FAIL: ${#differ[@]} files differ from .clang-format's layout ($program);" \
        "make format lays them out:"
    printf '  %s\n' "${differ[@]}"
    failures=1
fi

# A long file is read by its index and banners (CONTRIBUTING.md): "Index" in
# the comment before the first line of code, and at least two banners of the
# one style. The font table is written by font_gen and read by no one.
banner='^//-{77}$'
unmapped=()
for f in "${files[@]}"; do
    [[ $f == src/data/scroller_font.cpp ]] && continue
    (($(wc -l <"$f") > 300)) || continue
    header=$(awk '!/^\/\// { exit } { print }' "$f")
    if ! grep -qE '^// Index\b' <<<"$header" || (($(grep -cE "$banner" "$f") < 4)); then
        unmapped+=("$f")
    fi
done
if ((${#unmapped[@]} > 0)); then
    echo "FAIL: ${#unmapped[@]} files over 300 lines lack an index in their header or" \
        "section banners:"
    printf '  %s\n' "${unmapped[@]}"
    failures=1
fi
((failures == 0)) || exit 1
echo "ok: ${#files[@]} files laid out by $program; every long one has its index and banners"
