#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package, built as `make source-package` builds it (dpkg-buildpackage
# on debian/, in a copy of the tree): lintian finding nothing (info and
# pedantic tags included) on the .deb, the .dsc and the .changes, the version
# the CMake project's, Depends accepting either SDL 1.2 (classic or
# sdl12-compat's shim), the binaries hardened and stripped with their debug
# information in the -dbgsym package, the description and the changelog
# agreeing with the control file, the files in place (the pages of docs/ the
# README links to among them), what a software centre
# makes of the unpacked tree (check_appstream in lib.sh), and the intro
# starting from it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
need dpkg-buildpackage dh dpkg-deb readelf desktop-file-validate lintian appstreamcli python3 identify

JOBS=4 "$TAVOLIN_SOURCE_DIR/scripts/package.sh" full "$work/out" >"$work/package.log" 2>&1 ||
    { cat "$work/package.log"; fail "the package build failed"; finish; }
deb=$(ls "$work"/out/tavolin2_*.deb)
echo "built $(basename "$deb")"

project_version=$(sed -n 's/^project(tavolin2 VERSION \([^ ]*\) .*/\1/p' "$TAVOLIN_SOURCE_DIR/CMakeLists.txt")
version=$(dpkg-deb -f "$deb" Version)
[[ $version == "$project_version" ]] && pass "package version $version is the project's" ||
    fail "package version $version, the CMake project's $project_version"

# The shim stands in for classic SDL on Debian 12 but provides an older
# libsdl1.2debian than classic SDL's symbols file asks for.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
grep -q 'libsdl1.2debian ([^)]*) | libsdl1.2-compat-shim' <<<"$depends" &&
    pass "either SDL 1.2 satisfies it" || fail "SDL 1.2 dependency without the sdl12-compat alternative"
grep -q 'libsdl-mixer1.2 (>= ' <<<"$depends" && pass "Depends names SDL_mixer 1.2" ||
    fail "Depends lacks SDL_mixer 1.2"

# Standards-Version is the newest policy Debian 12's lintian knows, which a
# newer lintian calls out of date (debian/control).
for file in "$work"/out/tavolin2_*.changes "$work"/out/tavolin2_*.dsc "$deb"; do
    # lintian leaves folders of its own in TMPDIR.
    tags=$(TMPDIR=$work lintian --info --display-experimental --pedantic "$file" 2>&1 |
           grep -v '^N: \|running with root privileges' |
           grep -v '^I: tavolin2 source: out-of-date-standards-version 4\.6\.2 ' || true)
    [[ -z $tags ]] && pass "lintian finds nothing in $(basename "$file")" ||
        fail "lintian on $(basename "$file"): $tags"
done

# Continuation lines of the description start with one space; two make apt
# show the line as preformatted text.
description=$(dpkg-deb -f "$deb" Description)
grep -q '^  ' <<<"$description" && fail "description has preformatted lines" ||
    pass "description is plain text"

root=$work/root
dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)
top=$(zcat "$root/usr/share/doc/tavolin2/changelog.gz" |
      sed -n '1s/^tavolin2 (\([^)]*\)).*/\1/p')
[[ $top == "$version" ]] && pass "changelog's top entry is $version" ||
    fail "changelog's top entry is '$top', the package $version"

# Hardened as dh's hardening=+all asks (position-independent, relocations
# bound at start-up, stack protector), and stripped: the debug information is
# in the -dbgsym package, under the binary's build ID.
dbgsym=$work/dbgsym
dpkg-deb -x "$(ls "$work"/out/tavolin2-dbgsym_*.deb)" "$dbgsym"
# (readelf's output is read whole: a grep -q that stops at the first match
# would leave readelf to die of SIGPIPE, which pipefail counts as a failure.)
for program in tavolin2 tavolin2-launcher screen-size; do
    binary=$root/usr/libexec/tavolin2/$program
    dynamic=$(readelf -d "$binary")
    symbols=$(readelf -W --dyn-syms "$binary")
    sections=$(readelf -S "$binary")
    grep -q 'FLAGS_1.*NOW.*PIE' <<<"$dynamic" && pass "$program: PIE, bound now" ||
        fail "$program: not PIE with BIND_NOW"
    grep -q __stack_chk_fail <<<"$symbols" && pass "$program: stack protector" ||
        fail "$program: no stack protector"
    grep -q '\.debug_info' <<<"$sections" && fail "$program: not stripped" || pass "$program: stripped"
    id=$(readelf -n "$binary" | sed -n 's/.*Build ID: //p')
    [[ -f $dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug ]] &&
        pass "$program: debug information in the -dbgsym package" || fail "$program: no debug file for build ID $id"
done

for file in usr/games/tavolin2 usr/libexec/tavolin2/{tavolin2,tavolin2-launcher,screen-size,tavolin2-screen.so} \
            usr/share/applications/tavolin2{,-fullscreen}.desktop \
            usr/share/metainfo/$TAVOLIN_APPSTREAM_ID.metainfo.xml \
            usr/share/icons/hicolor/256x256/apps/tavolin2.png usr/share/man/man6/tavolin2.6.gz \
            usr/share/doc/tavolin2/{README.md.gz,copyright,changelog.gz}; do
    [[ -f $root/$file ]] && pass "/$file in the package" || fail "/$file missing from the package"
done
check_readme_links "$root/usr/share/doc/tavolin2"
grep -qx 'Exec=/usr/games/tavolin2' "$root/usr/share/applications/tavolin2.desktop" &&
    pass "Exec=/usr/games/tavolin2" || fail "Exec= is not /usr/games/tavolin2"
check_appstream "$root"
desktop-file-validate "$root/usr/share/applications/tavolin2-fullscreen.desktop" &&
    pass "fullscreen entry validates" || fail "fullscreen entry does not validate"
grep -qx 'Exec=/usr/games/tavolin2 --fullscreen' \
    "$root/usr/share/applications/tavolin2-fullscreen.desktop" &&
    pass "fullscreen entry: Exec=/usr/games/tavolin2 --fullscreen" ||
    fail "fullscreen entry: Exec= is not /usr/games/tavolin2 --fullscreen"

run_from_root "$root/usr/games/tavolin2" "$root/usr/share/tavolin2/res" "unpacked tavolin2"
finish
