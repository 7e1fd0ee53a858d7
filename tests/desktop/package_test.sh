#!/usr/bin/env bash
# The Debian package: built with cpack, Depends accepting either SDL 1.2
# (classic or sdl12-compat's shim) and covering every library dpkg-shlibdeps
# finds, the files in place, and the intro starting from the unpacked tree.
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

root=$work/root
dpkg-deb -x "$deb" "$root"

# Every package dpkg-shlibdeps derives from the binaries must appear in Depends.
mkdir -p "$work/shlibs/debian" && touch "$work/shlibs/debian/control"
shlibs=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$root/usr/libexec/tavolin2/tavolin2" 2>/dev/null | sed 's/^shlibs:Depends=//')
echo "dpkg-shlibdeps: $shlibs"
for package in $(tr ',|' '\n\n' <<<"$shlibs" | sed 's/(.*//; s/ //g' | sort -u); do
    grep -qw -- "$package" <<<"$depends" && pass "Depends covers $package" || fail "Depends lacks $package"
done

for file in usr/bin/tavolin2 usr/libexec/tavolin2/tavolin2 usr/share/applications/tavolin2.desktop \
            usr/share/icons/hicolor/48x48/apps/tavolin2.png usr/share/man/man6/tavolin2.6.gz; do
    [[ -f $root/$file ]] && pass "/$file in the package" || fail "/$file missing from the package"
done
grep -qx 'Path=/usr/share/tavolin2' "$root/usr/share/applications/tavolin2.desktop" &&
    pass "Path=/usr/share/tavolin2" || fail "Path= is not /usr/share/tavolin2"
desktop-file-validate "$root/usr/share/applications/tavolin2.desktop" && pass "desktop entry validates" ||
    fail "desktop entry does not validate"

res=$(res_folder)
[[ $res == "$TAVOLIN_BUILD_DIR/res" ]] || cp "$res"/* "$root/usr/share/tavolin2/res/"
run_until_term / "$root/usr/bin/tavolin2"
[[ $exit_status == 0 ]] && pass "unpacked tavolin2 ran until SIGTERM" ||
    { fail "unpacked tavolin2: exit status $exit_status"; cat "$work/run.err"; }
finish
