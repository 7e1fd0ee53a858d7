#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/source-tarball.sh: the source tarball made from this tree, then
# again from that tarball unpacked (inside this checkout, with no git of its
# own, deeper, under another umask, time zone and locale), is the same bytes;
# it holds the commit's files, each entry plain and dated the release's date;
# the unpacked tree knows that date and tells a changed file. A snapshot
# without git or manifest is snapshot_test.sh's.
source "$(dirname "$0")/lib.sh"
src=$TAVOLIN_SOURCE_DIR
name=tavolin2-$TAVOLIN_VERSION
# A release dated otherwise than the commit, so that a date read from the
# checkout around the unpacked tree shows.
export SOURCE_DATE_EPOCH=1700000000 # 2023-11-14 22:13:20 UTC

(umask 022 && TZ=UTC "$src/scripts/source-tarball.sh" "$work/one/$name.tar.gz")
mkdir -p "$work/unpacked/deeper"
tar -xzf "$work/one/$name.tar.gz" -C "$work/unpacked/deeper"
tree=$work/unpacked/deeper/$name
unset SOURCE_DATE_EPOCH
date=$("$tree/scripts/source-tarball.sh" --date)
[[ $date == 1700000000 ]] && pass "the unpacked tarball is dated by its manifest" ||
    fail "the unpacked tarball's date is $date, want 1700000000"
(cd / && umask 077 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 "$tree/scripts/source-tarball.sh" \
    "$work/two/$name.tar.gz")
cmp -s "$work/one/$name.tar.gz" "$work/two/$name.tar.gz" &&
    pass "made again from the unpacked tarball, the same bytes" ||
    fail "the tarball made from the unpacked tarball differs"

listing=$(tar -tzf "$work/one/$name.tar.gz")
[[ $listing == "$(LC_ALL=C sort <<<"$listing")" ]] && pass "entries in name order" ||
    fail "the entries are not in name order"
files=$(sed -n "s|^$name/||p" <<<"$listing" | grep -v '/$' | grep . | LC_ALL=C sort)
if [[ -e $src/.git ]]; then
    want=$( (git -C "$src" ls-tree -r --name-only HEAD; echo source-manifest.txt) | LC_ALL=C sort)
    [[ $files == "$want" ]] && pass "the commit's files and the manifest, nothing else" ||
        fail "the files are not the commit's: $(diff <(echo "$want") <(echo "$files") | head -5)"
fi
odd=$(TZ=UTC tar -tvzf "$work/one/$name.tar.gz" --full-time |
    awk '$2 != "0/0" || $4 " " $5 != "2023-11-14 22:13:20" ||
         ($1 != "drwxr-xr-x" && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x")')
[[ -z $odd ]] && pass "every entry 0/0, 0644 or 0755, dated the release" ||
    fail "odd entries: $(head -3 <<<"$odd")"
[[ -x $tree/scripts/release.sh && ! -x $tree/README.md ]] && pass "programs stay programs" ||
    fail "the modes of release.sh or README.md were lost"

changed=$("$tree/scripts/source-tarball.sh" --changed)
[[ -z $changed ]] && pass "the unpacked tarball is as committed" || fail "it says changed: $changed"
echo "one more line" >>"$tree/README.md"
rm "$tree/LICENSE"
changed=$("$tree/scripts/source-tarball.sh" --changed | tr '\n' ' ')
[[ $changed == "LICENSE README.md " ]] && pass "a changed and a missing file are told" ||
    fail "changed: '$changed', want LICENSE and README.md"

rm "$tree/source-manifest.txt" "$tree/debian/changelog"
if "$tree/scripts/source-tarball.sh" --date >/dev/null 2>&1; then
    fail "a tree with neither git, a manifest nor debian/changelog has a date"
else
    pass "a tree with neither git, a manifest nor debian/changelog has no date"
fi
finish
