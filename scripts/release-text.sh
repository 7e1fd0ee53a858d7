#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes a release's tavolin2.nfo and file_id.diz from packaging/release/, with
# the credits and greetings the message gives, and checks that every viewer shows them right: plain 7-bit ASCII, the .nfo at
# most 80 columns, file_id.diz at most 10 lines of 45.
#   scripts/release-text.sh VERSION OUT PACKAGE...
#   VERSION   the CMake project's version
#   OUT       the release folder
#   PACKAGE   the name of each Debian package in it, one line each in the .nfo
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ $# -ge 3 ]] || { echo "usage: $0 VERSION OUT PACKAGE..." >&2; exit 2; }
version=$1 out=$2
shift 2
[[ $version =~ ^[0-9A-Za-z.~+-]+$ ]] || { echo "release-text: odd version '$version'" >&2; exit 1; }
mkdir -p "$out"

# The credits and greetings come from the message (scripts/credits.py).
packages=$(printf '  %s\n' "$@")
python3 "$root/scripts/credits.py" text "$root/packaging/release/tavolin2.nfo.in" |
    awk -v version="$version" -v packages="$packages" '
        $0 == "@PACKAGES@" { print packages; next }
        { gsub(/@VERSION@/, version); print }' >"$out/tavolin2.nfo"
python3 "$root/scripts/credits.py" text "$root/packaging/release/file_id.diz.in" |
    sed "s/@VERSION@/$version/g" >"$out/file_id.diz"

# check FILE COLUMNS LINES: what a viewer of FILE would get wrong, if anything.
check() {
    local file=$1 columns=$2 lines=$3 bad
    bad=$(LC_ALL=C grep -n '[^ -~]' "$file" | head -1 || true)
    [[ -z $bad ]] || { echo "release-text: $file is not plain 7-bit ASCII: line ${bad%%:*}" >&2; exit 1; }
    bad=$(awk -v c="$columns" 'length($0) > c { print FNR; exit }' "$file")
    [[ -z $bad ]] || { echo "release-text: $file line $bad is wider than $columns columns" >&2; exit 1; }
    [[ $(wc -l <"$file") -le $lines ]] || { echo "release-text: $file has more than $lines lines" >&2; exit 1; }
}
check "$out/tavolin2.nfo" 80 1000
check "$out/file_id.diz" 45 10
