#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a software centre finds of the intro, from `cmake --install --prefix
# /usr` into a staging folder: the AppStream metainfo validating pedantically,
# with the summary both languages share with the desktop entry and the
# releases of debian/changelog, and the catalogue appstreamcli compose makes
# of the tree (check_appstream in lib.sh). Then the releases of a changelog
# with more entries, of the kinds its reader could get wrong, in a small
# project holding cmake/metainfo.cmake alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
need appstreamcli desktop-file-validate dpkg-parsechangelog python3 identify

stage=$work/stage
DESTDIR=$stage cmake --install "$TAVOLIN_BUILD_DIR" --prefix /usr >"$work/install.log"
check_appstream "$stage"

# Day numbers of one digit, an item over two lines, and the characters XML and
# CMake's lists take for their own; versions and days past any the project's
# own changelog will hold, so that the releases stay in order above it.
fixture=$work/fixture
mkdir -p "$fixture"/{cmake,debian,packaging/linux}
cp "$TAVOLIN_SOURCE_DIR/cmake/metainfo.cmake" "$fixture/cmake/"
cp "$TAVOLIN_SOURCE_DIR/packaging/description.txt" "$fixture/packaging/"
cp "$TAVOLIN_SOURCE_DIR/packaging/linux/tavolin2.metainfo.xml.in" "$fixture/packaging/linux/"
printf '%s\n' 'cmake_minimum_required(VERSION 3.22)' 'project(fixture NONE)' \
    'include(cmake/metainfo.cmake)' >"$fixture/CMakeLists.txt"
{
    cat <<'ENTRIES'
tavolin2 (99.1.0) unstable; urgency=medium

  * Fixes [the brackets]; a semicolon & an ampersand, <b>no tag</b>.
  * An item over
    two lines.

 -- Tavolin 2 developers <tavolin2@example.org>  Thu, 1 Jan 2099 12:00:00 +0000

tavolin2 (99.0.0) unstable; urgency=medium

  * One item.

 -- Tavolin 2 developers <tavolin2@example.org>  Wed, 24 Dec 2098 08:30:00 +0000

ENTRIES
    cat "$TAVOLIN_SOURCE_DIR/debian/changelog"
} >"$fixture/debian/changelog"
if cmake -S "$fixture" -B "$fixture/build" >"$work/fixture.log" 2>&1; then
    metainfo=$fixture/build/packaging/$TAVOLIN_APPSTREAM_ID.metainfo.xml
    validate_metainfo "$metainfo" "a metainfo of three releases"
    facts=$(python3 "$here/appstream.py" "$metainfo")
    want=$(releases_of_changelog "$fixture/debian/changelog")
    [[ $(grep '^release ' <<<"$facts") == "$want" ]] &&
        pass "three releases, as the changelog's: ${want//$'\n'/, }" ||
        fail "releases $(grep '^release ' <<<"$facts"), the changelog's $want"
    # The newest release's items are its description, one paragraph each.
    notes=$(python3 - "$metainfo" <<'READ'
import sys, xml.etree.ElementTree as ET
release = ET.parse(sys.argv[1]).getroot().find("releases/release")
for p in release.findall("description/p"):
    print(" ".join("".join(p.itertext()).split()))
READ
)
    [[ $notes == $'Fixes [the brackets]; a semicolon & an ampersand, <b>no tag</b>.\nAn item over two lines.' ]] &&
        pass "the newest release's items, as written" || fail "the newest release's items: $notes"
else
    fail "the fixture project does not configure: $(cat "$work/fixture.log")"
fi
finish
