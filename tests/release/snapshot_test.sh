#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A snapshot of the source with no git and no source-manifest.txt (what git
# archive or a hosting site's download gives): the release's pieces are made
# there too, dated as dpkg dates the package, by debian/changelog's top entry,
# and saying so once. Its source tarball carries a manifest of that date, and
# unpacked makes the same bytes again; its zips take the same date; and the
# source tarball's own test passes run from it.
source "$(dirname "$0")/lib.sh"
src=$TAVOLIN_SOURCE_DIR
name=tavolin2-$TAVOLIN_VERSION
unset SOURCE_DATE_EPOCH
export TZ=UTC

# The files git archive would write, as they are in this tree (so that a
# change is tested before it is committed); without git, the files of the
# tarball this tree makes, its manifest taken out.
snap=$work/snapshot/$name
mkdir -p "$snap"
if [[ -e $src/.git ]]; then
    (cd "$src" && git ls-files -z | while IFS= read -r -d '' file; do
        [[ -e $file ]] && printf '%s\0' "$file"; done | tar -c --null -T - -f -) | tar -x -C "$snap"
else
    SOURCE_DATE_EPOCH=0 "$src/scripts/source-tarball.sh" "$work/from-here/$name.tar.gz"
    tar -xzf "$work/from-here/$name.tar.gz" -C "$work/snapshot"
    rm "$snap/source-manifest.txt"
fi
want=$(dpkg-parsechangelog -l "$snap/debian/changelog" -S Timestamp)
day=$(date -u -d "@$want" '+%Y-%m-%d %H:%M:%S UTC')

date=$("$snap/scripts/source-tarball.sh" --date 2>"$work/said" || true)
[[ $date == "$want" ]] && pass "the snapshot is dated by debian/changelog's top entry" ||
    fail "the snapshot's date is '$date', want $want ($day)"
notes=$(grep -c "dated by debian/changelog's top entry, $day" "$work/said" || true)
[[ $notes == 1 && $(wc -l <"$work/said") == 1 ]] && pass "and says so once" ||
    fail "it said: $(cat "$work/said")"
[[ -z $("$snap/scripts/source-tarball.sh" --changed 2>&1) ]] &&
    pass "a snapshot lists nothing as changed" || fail "a snapshot lists changes"

# A build folder in the snapshot stays out of its tarball.
mkdir -p "$snap/build/res" "$snap/build-plain"
touch "$snap/build/res/back.dat" "$snap/build-plain/CMakeCache.txt"
"$snap/scripts/source-tarball.sh" "$work/one/$name.tar.gz" 2>"$work/said" ||
    { fail "no tarball made in the snapshot: $(cat "$work/said")"; finish; }
notes=$(grep -c "dated by debian/changelog" "$work/said" || true)
[[ $notes == 1 ]] && pass "the tarball made in the snapshot says its date once" ||
    fail "making the tarball said: $(cat "$work/said")"
listing=$(tar -tzf "$work/one/$name.tar.gz" | sed -n "s|^$name/||p" | grep -v '/$' | grep . |
    LC_ALL=C sort)
files=$( (cd "$snap" && find . \( -path ./build -o -path './build-*' \) -prune -o -type f -printf '%P\n';
    echo source-manifest.txt) | LC_ALL=C sort)
[[ $listing == "$files" ]] && pass "it holds the snapshot's files and a manifest, no build folder" ||
    fail "its files: $(diff <(echo "$files") <(echo "$listing") | head -5)"
mkdir -p "$work/unpacked"
tar -xzf "$work/one/$name.tar.gz" -C "$work/unpacked"
tree=$work/unpacked/$name
date=$("$tree/scripts/source-tarball.sh" --date 2>"$work/said")
[[ $date == "$want" && ! -s $work/said ]] && pass "the unpacked tarball is dated by its manifest" ||
    fail "the unpacked tarball's date is '$date' ($(cat "$work/said")), want $want"
(cd / && "$tree/scripts/source-tarball.sh" "$work/two/$name.tar.gz")
cmp -s "$work/one/$name.tar.gz" "$work/two/$name.tar.gz" &&
    pass "made again from the unpacked tarball, the same bytes" ||
    fail "the tarball made from the unpacked tarball differs"

# A zip made in the snapshot with no SOURCE_DATE_EPOCH (make windows', make
# release's web zip).
mkdir -p "$work/site/tavolin2"
echo page >"$work/site/tavolin2/index.html"
"$snap/scripts/zip-tree.sh" "$work/site.zip" "$work/site/tavolin2" 2>"$work/said" &&
    pass "zip-tree works in the snapshot" || fail "zip-tree failed: $(cat "$work/said")"
dates=$(unzip -Z -T "$work/site.zip" | awk '$1 ~ /^[-d]/ { print $7 }' | sort -u)
[[ $dates == "$(date -u -d "@$want" '+%Y%m%d.%H%M%S')" ]] &&
    pass "its entries dated by debian/changelog" || fail "entry dates: $dates"

rm -rf "$snap/build" "$snap/build-plain"
if TAVOLIN_SOURCE_DIR=$snap TAVOLIN_TEST_DIR=$work/source_test \
    bash "$snap/tests/release/source_test.sh" >"$work/source_test.log" 2>&1; then
    pass "the source tarball's test passes in the snapshot"
else
    fail "the source tarball's test fails in the snapshot: $(grep -m3 -v '^ok' "$work/source_test.log")"
fi
finish
