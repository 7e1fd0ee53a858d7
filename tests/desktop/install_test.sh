#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cmake --install` into a staging folder: every file where it belongs, the
# pages of docs/ the README links to beside it, two desktop entries (the
# second fullscreen) that validate and name the command by its full path, a
# manual page man reads, and the `tavolin2` command starting the intro from
# another folder (dummy drivers; ended with SIGTERM once it runs). Then the command's folder and the entry for a /usr prefix and
# for home folders whose paths hold characters an entry's Exec= must quote or
# escape.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
need desktop-file-validate man

prefix=/opt/tavolin2-test
stage=$work/stage
DESTDIR=$stage cmake --install "$TAVOLIN_BUILD_DIR" --prefix "$prefix" >"$work/install.log"
root=$stage$prefix

for file in bin/tavolin2 libexec/tavolin2/{tavolin2,tavolin2-launcher,screen-size,tavolin2-screen.so} \
            share/applications/tavolin2{,-fullscreen}.desktop share/metainfo/$TAVOLIN_APPSTREAM_ID.metainfo.xml \
            share/icons/hicolor/{16x16,32x32,48x48,128x128,256x256}/apps/tavolin2.png \
            share/icons/hicolor/scalable/apps/tavolin2.svg share/man/man6/tavolin2.6.gz \
            share/doc/tavolin2/{README.md,copyright}; do
    [[ -f $root/$file ]] && pass "$file installed" || fail "$file missing"
done
[[ -d $root/share/tavolin2/res ]] && pass "share/tavolin2/res installed" || fail "no res/ folder"
check_readme_links "$root/share/doc/tavolin2"

entry=$root/share/applications/tavolin2.desktop
desktop-file-validate "$entry" && pass "desktop entry validates" || fail "desktop entry does not validate"
for line in Type=Application 'Name=Tavolin 2' "Exec=$prefix/bin/tavolin2" \
            "TryExec=$prefix/bin/tavolin2" Icon=tavolin2 Terminal=false; do
    grep -qx "$line" "$entry" && pass "$line" || fail "no $line"
done
# The second entry starts the same command fullscreen.
entry=$root/share/applications/tavolin2-fullscreen.desktop
desktop-file-validate "$entry" && pass "fullscreen entry validates" ||
    fail "fullscreen entry does not validate"
for line in 'Name=Tavolin 2 (fullscreen)' "Exec=$prefix/bin/tavolin2 --fullscreen" \
            "TryExec=$prefix/bin/tavolin2"; do
    grep -qx "$line" "$entry" && pass "fullscreen entry: $line" || fail "fullscreen entry: no $line"
done

# man -l reads the page; warnings (bad macros) go to stderr.
man_err=$(MANWIDTH=80 man --warnings -l "$root/share/man/man6/tavolin2.6.gz" 2>&1 >/dev/null || true)
[[ -z $man_err ]] && pass "manual page formats without warnings" || fail "man: $man_err"
for section in NAME SYNOPSIS DESCRIPTION KEYS FILES 'EXIT STATUS' ENVIRONMENT; do
    zgrep -qx ".SH \"\?$section\"\?" "$root/share/man/man6/tavolin2.6.gz" || fail "manual page lacks $section"
done

run_from_root "$root/bin/tavolin2" "$root/share/tavolin2/res" tavolin2

res=$(res_folder)
# Under /usr the command goes where Debian puts games.
DESTDIR=$work/usr-stage cmake --install "$TAVOLIN_BUILD_DIR" --prefix /usr >"$work/install-usr.log"
[[ -x $work/usr-stage/usr/games/tavolin2 && ! -e $work/usr-stage/usr/bin/tavolin2 ]] &&
    pass "under /usr the command is games/tavolin2" || fail "under /usr: no games/tavolin2"
grep -qx 'Exec=/usr/games/tavolin2' "$work/usr-stage/usr/share/applications/tavolin2.desktop" &&
    pass "under /usr: Exec=/usr/games/tavolin2" || fail "under /usr: another Exec="

# Home folders with a space, and with a quote and a % but no space: Exec=
# quotes the path, a % doubled (one alone starts a field code).
for name in "it's_100%" "John Doe"; do
    home="$work/$name"
    cmake --install "$TAVOLIN_BUILD_DIR" --prefix "$home/.local" >"$work/install-home.log"
    entry=$home/.local/share/applications/tavolin2.desktop
    desktop-file-validate "$entry" && pass "entry in $name validates" || fail "entry in $name does not validate"
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    want="\"$home/.local/bin/tavolin2\""
    [[ $exec_line == "${want//%/%%}" ]] && pass "Exec= in $name is the quoted full path" ||
        fail "Exec= in $name: $exec_line"
done
# The last one's quoted command starts the intro as a menu would: from the
# home folder, with a PATH that lacks ~/.local/bin.
[[ $res == "$TAVOLIN_BUILD_DIR/res" ]] || cp "$res"/* "$home/.local/share/tavolin2/res/"
eval "set -- $exec_line"
# (A sanitized build's own ASAN_OPTIONS go through: the menu's environment
# would not have them, but the build needs them.)
run_until_term "$home" env -i PATH=/usr/bin:/bin SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    ${ASAN_OPTIONS:+"ASAN_OPTIONS=$ASAN_OPTIONS"} "$@"
[[ $exit_status == 0 ]] && pass "the home entry's command ran until SIGTERM" ||
    { fail "home entry's command: exit status $exit_status"; cat "$work/run.err"; }
finish
