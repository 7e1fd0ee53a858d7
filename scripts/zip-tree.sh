#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Packs a folder into a zip that is the same bytes wherever and whenever it is
# made: entries in byte order of their names, every date the release date,
# plain permissions (0755 folders and programs, 0644 the rest), no owner or
# extra time fields (zip -X), and the dates stored in UTC.
#   scripts/zip-tree.sh ZIP FOLDER   ZIP holds FOLDER's last name and all below it
# The date is SOURCE_DATE_EPOCH, as reproducible-builds.org defines it, or
# the release's date as scripts/source-tarball.sh --date gives it: the
# commit's in a git clone or an unpacked source tarball, debian/changelog's
# top entry's in a snapshot with neither. The folder's own files take that
# date and those permissions too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ $# -eq 2 ]] || { echo "usage: $0 ZIP FOLDER" >&2; exit 2; }
zip=$(mkdir -p "$(dirname "$1")" && cd "$(dirname "$1")" && pwd)/$(basename "$1")
folder=${2%/}
[[ -d $folder ]] || { echo "zip-tree: no folder $folder" >&2; exit 1; }
epoch=${SOURCE_DATE_EPOCH:-$("$root/scripts/source-tarball.sh" --date || true)}
[[ $epoch =~ ^[0-9]+$ ]] || { echo "zip-tree: no SOURCE_DATE_EPOCH and no release date" >&2; exit 1; }

cd "$(dirname "$folder")"
name=$(basename "$folder")
chmod -R u+rwX,go=rX,go-w "$name"
find "$name" -exec touch -h -d "@$epoch" {} +
rm -f "$zip"
find "$name" | LC_ALL=C sort | TZ=UTC zip -qX -@ "$zip"
