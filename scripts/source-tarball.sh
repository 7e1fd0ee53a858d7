#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release's source tarball, and what the release needs to know of its
# source: its date and whether it is as committed. The tarball comes out the
# same bytes from a git clone of the commit and from that tarball unpacked, so
# `make release` in the unpacked tarball makes the whole release again, this
# file included. Beside the commit's files it carries source-manifest.txt:
# the release's date (SOURCE_DATE_EPOCH), the commit and every file's SHA-256,
# which stand in for git where there is none. Entries are in byte order of
# their names, owned by root (0:0), dated the release's date, 0644 or 0755.
#   scripts/source-tarball.sh TARBALL   write TARBALL (NAME.tar.gz: all under NAME/)
#   scripts/source-tarball.sh --date    print the release's date
#   scripts/source-tarball.sh --changed list what differs from the commit, if anything
# The source is a checkout of its own (a .git here), an unpacked tarball (its
# source-manifest.txt), even one unpacked inside another checkout, or a
# snapshot with neither (git archive, a hosting site's download): that one is
# dated as dpkg dates the package, by the top entry of debian/changelog, and
# --date says so on stderr; its files are the tree's as they are, build
# folders left out, and whether they are as committed cannot be told.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
manifest=source-manifest.txt
export LC_ALL=C

die() { echo "source-tarball: $*" >&2; exit 1; }

if [[ -e $root/.git ]]; then
  from=git
elif [[ -f $root/$manifest ]]; then
  from=manifest
elif [[ -f $root/debian/changelog ]]; then
  from=snapshot
else
  die "$root is neither a git clone nor an unpacked source tarball (no $manifest) nor has it a debian/changelog"
fi

# manifest_field NAME: a "NAME value" line of the manifest.
manifest_field() {
  sed -n "s/^$1 \\([^ ]*\\)\$/\\1/p" "$root/$manifest"
}

release_date() {
  local date
  case $from in
  git) date=$(git -C "$root" log -1 --format=%ct) ;;
  manifest) date=$(manifest_field date) ;;
  snapshot)
    date=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Timestamp) ||
      die "no date in debian/changelog's top entry"
    [[ $date =~ ^[0-9]+$ ]] &&
      echo "source-tarball: no git and no $manifest here: dated by debian/changelog's top entry," \
        "$(date -u -d "@$date" '+%Y-%m-%d %H:%M:%S UTC')" >&2
    ;;
  esac
  [[ $date =~ ^[0-9]+$ ]] || die "no date for the release in the $from source"
  echo "$date"
}

# A snapshot's files: all of the tree but git's folder and the build folders
# (the Makefile's, .ci/run's and dh's) and Python's caches, as package.sh
# copies it.
snapshot_files() {
  (cd "$root" && find . \( -path ./.git -o -path ./build -o -path './build-*' -o -path './obj-*' \
     -o -name __pycache__ \) \
     -prune -o -type f -printf '%P\n')
}

# The files that differ from the commit: git's own list, untracked files not
# ignored among them, or the manifest's sums that no longer hold (a file
# missing counts; one added cannot: with no git to apply .gitignore, the build
# folder would count too). An added file goes into neither tarball. A
# snapshot has nothing to compare with, and lists nothing.
changed() {
  if [[ $from == git ]]; then
    git -C "$root" status --porcelain
  elif [[ $from == manifest ]]; then
    (cd "$root" && grep -E '^[0-9a-f]{64}  ' "$manifest" | { sha256sum --quiet -c - 2>/dev/null || true; } |
       sed -n 's/: FAILED.*$//p')
  fi
}

case ${1:-} in
--date) release_date; exit ;;
--changed) changed; exit ;;
'' | -*) echo "usage: $0 TARBALL | --date | --changed" >&2; exit 2 ;;
esac
tarball=$1
[[ $tarball == *.tar.gz ]] || die "$tarball: the tarball's name ends in .tar.gz"
name=$(basename "$tarball" .tar.gz)
# A release dated otherwise (SOURCE_DATE_EPOCH) carries that date.
date=${SOURCE_DATE_EPOCH:-$(release_date)}
[[ $date =~ ^[0-9]+$ ]] || die "SOURCE_DATE_EPOCH '$date' is no date"
stage=$(mktemp -d "${TMPDIR:-/tmp}/source-tarball.XXXXXX")
trap 'rm -rf "$stage"' EXIT
tree=$stage/$name
mkdir "$tree"

# The commit's files as committed, or the files the manifest names as they are.
if [[ $from == git ]]; then
  commit=$(git -C "$root" rev-parse HEAD)
  git -C "$root" archive --format=tar HEAD | tar -x -C "$tree"
elif [[ $from == snapshot ]]; then
  commit=unknown
  snapshot_files | tar -c -C "$root" --no-recursion -T - -f - | tar -x -C "$tree"
else
  commit=$(manifest_field commit)
  sed -n 's/^[0-9a-f]\{64\}  //p' "$root/$manifest" | tar -c -C "$root" --no-recursion -T - -f - |
    tar -x -C "$tree"
fi
(cd "$tree" && find . -type f -printf '%P\n' | sort | xargs -d '\n' sha256sum --) >"$stage/sums"
{
  echo "# The source of the release $name: make release here makes it again, byte"
  echo "# for byte. Its date (SOURCE_DATE_EPOCH), the commit it was made from and"
  echo "# the SHA-256 of each of its files."
  echo "date $date"
  echo "commit $commit"
  cat "$stage/sums"
} >"$tree/$manifest"

chmod -R u+rwX,go=rX "$tree"
mkdir -p "$(dirname "$tarball")"
tar -c --format=gnu --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$date" \
  --no-acls --no-xattrs --no-selinux -C "$stage" -f - "$name" | gzip -9n >"$tarball"
