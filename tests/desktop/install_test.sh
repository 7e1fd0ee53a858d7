#!/usr/bin/env bash
# `cmake --install` into a staging folder: every file where it belongs, a
# desktop entry that validates and points Path= at the data folder, a manual
# page man reads, and the `tavolin2` command starting the intro from another
# folder (dummy drivers; ended with SIGTERM once it runs).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
need desktop-file-validate man

prefix=/opt/tavolin2-test
stage=$work/stage
DESTDIR=$stage cmake --install "$TAVOLIN_BUILD_DIR" --prefix "$prefix" >"$work/install.log"
root=$stage$prefix

for file in bin/tavolin2 libexec/tavolin2/tavolin2 share/applications/tavolin2.desktop \
            share/icons/hicolor/{16x16,32x32,48x48}/apps/tavolin2.png share/man/man6/tavolin2.6.gz; do
    [[ -f $root/$file ]] && pass "$file installed" || fail "$file missing"
done
[[ -d $root/share/tavolin2/res ]] && pass "share/tavolin2/res installed" || fail "no res/ folder"

entry=$root/share/applications/tavolin2.desktop
desktop-file-validate "$entry" && pass "desktop entry validates" || fail "desktop entry does not validate"
grep -qx "Path=$prefix/share/tavolin2" "$entry" && pass "Path= is the data folder" ||
    fail "Path=: $(grep '^Path=' "$entry" || echo none)"
for line in Type=Application 'Name=Tavolin 2' Exec=tavolin2 Icon=tavolin2 Terminal=false; do
    grep -qx "$line" "$entry" && pass "$line" || fail "no $line"
done

# man -l reads the page; warnings (bad macros) go to stderr.
man_err=$(MANWIDTH=80 man --warnings -l "$root/share/man/man6/tavolin2.6.gz" 2>&1 >/dev/null || true)
[[ -z $man_err ]] && pass "manual page formats without warnings" || fail "man: $man_err"
for section in NAME SYNOPSIS DESCRIPTION KEYS FILES 'EXIT STATUS' ENVIRONMENT; do
    zgrep -qx ".SH \"\?$section\"\?" "$root/share/man/man6/tavolin2.6.gz" || fail "manual page lacks $section"
done

# The build's res/ may not be complete yet; then the stand-in goes in.
res=$(res_folder)
if [[ $res != "$TAVOLIN_BUILD_DIR/res" ]]; then
    cp "$res"/* "$root/share/tavolin2/res/"
fi
run_until_term / "$root/bin/tavolin2"
[[ $exit_status == 0 ]] && pass "tavolin2 ran from / until SIGTERM" ||
    { fail "tavolin2 from /: exit status $exit_status"; cat "$work/run.err"; }
finish
