#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package: built with cpack, lintian finding nothing (info tags
# included), Depends accepting either SDL 1.2 (classic or sdl12-compat's shim)
# and covering every library dpkg-shlibdeps finds, the description and the
# changelog agreeing with the control file, the files in place, and the intro
# starting from the unpacked tree.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
need dpkg-deb dpkg-shlibdeps desktop-file-validate

(cd "$work" && cpack -G DEB -B "$work/out" --config "$TAVOLIN_BUILD_DIR/CPackConfig.cmake" >"$work/cpack.log") ||
    { cat "$work/cpack.log"; fail "cpack failed"; finish; }
deb=$(ls "$work"/out/tavolin2_*.deb)
echo "built $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
grep -q 'libsdl1.2debian ([^)]*) | libsdl1.2-compat-shim' <<<"$depends" &&
    pass "either SDL 1.2 satisfies it" || fail "SDL 1.2 dependency without the sdl12-compat alternative"

if command -v lintian >/dev/null; then
    tags=$(lintian --info --display-experimental --pedantic "$deb" 2>&1 |
           grep -v '^N: \|running with root privileges' || true)
    [[ -z $tags ]] && pass "lintian finds nothing" || fail "lintian: $tags"
else
    echo "lintian is not installed (scripts/packages-test.txt): not run"
fi

# Continuation lines of the description start with one space; two make apt
# show the line as preformatted text.
description=$(dpkg-deb -f "$deb" Description)
grep -q '^  ' <<<"$description" && fail "description has preformatted lines" ||
    pass "description is plain text"

root=$work/root
dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)
top=$(zcat "$root/usr/share/doc/tavolin2/changelog.Debian.gz" |
      sed -n '1s/^tavolin2 (\([^)]*\)).*/\1/p')
[[ $top == "$version" ]] && pass "changelog's top entry is $version" ||
    fail "changelog's top entry is '$top', the package $version"

# Every package dpkg-shlibdeps derives from the binaries must appear in Depends.
mkdir -p "$work/shlibs/debian" && touch "$work/shlibs/debian/control"
shlibs=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$root"/usr/libexec/tavolin2/* 2>/dev/null |
         sed 's/^shlibs:Depends=//')
echo "dpkg-shlibdeps: $shlibs"
for package in $(tr ',|' '\n\n' <<<"$shlibs" | sed 's/(.*//; s/ //g' | sort -u); do
    grep -qw -- "$package" <<<"$depends" && pass "Depends covers $package" || fail "Depends lacks $package"
done

for file in usr/games/tavolin2 usr/libexec/tavolin2/{tavolin2,window-scale} \
            usr/share/applications/tavolin2.desktop \
            usr/share/icons/hicolor/256x256/apps/tavolin2.png usr/share/man/man6/tavolin2.6.gz usr/share/doc/tavolin2/{README.md,copyright}; do
    [[ -f $root/$file ]] && pass "/$file in the package" || fail "/$file missing from the package"
done
grep -qx 'Exec=/usr/games/tavolin2' "$root/usr/share/applications/tavolin2.desktop" &&
    pass "Exec=/usr/games/tavolin2" || fail "Exec= is not /usr/games/tavolin2"
desktop-file-validate "$root/usr/share/applications/tavolin2.desktop" && pass "desktop entry validates" ||
    fail "desktop entry does not validate"

run_from_root "$root/usr/games/tavolin2" "$root/usr/share/tavolin2/res" "unpacked tavolin2"
finish
