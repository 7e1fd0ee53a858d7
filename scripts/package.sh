#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package with dpkg-buildpackage, unsigned, from a copy of
# the source tree, and moves what it made into OUT:
#   binary  tavolin2_<version>_<arch>.deb, its -dbgsym, .buildinfo and .changes
#   full    the same and the source package (.dsc, .tar.xz)
#   source  the source package alone
# dpkg-buildpackage writes beside the tree it builds and leaves its own
# folders in it, so it builds a copy under OUT/package-tree, removed
# afterwards; the tree itself stays as it was. The copy holds what git tracks
# and what it does not ignore, or everything but the build folders where the
# tree is no checkout of its own (a source tarball unpacked, even inside
# another checkout).
# Usage: scripts/package.sh binary|full|source OUT [dpkg-buildpackage option...]
#   JOBS  compiler jobs (the build's own share of the cores by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ $# -ge 2 ]] || { echo "usage: $0 binary|full|source OUT [option...]" >&2; exit 2; }
case $1 in
  binary) build=(--build=binary) ;;
  full) build=(--build=full) ;;
  source) build=(--build=source) ;;
  *) echo "package.sh: $1 is not binary, full or source" >&2; exit 2 ;;
esac
out=$(mkdir -p "$2" && cd "$2" && pwd)
shift 2
jobs=${JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}

version=$(cd "$root" && dpkg-parsechangelog -S Version)
work=$out/package-tree
tree=$work/tavolin2-$version
rm -rf "$work"
mkdir -p "$tree"
if [[ -e $root/.git ]]; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' file; do [[ -e $file ]] && printf '%s\0' "$file"; done |
     tar -c --null -T - -f -) | tar -x -C "$tree"
else
  tar -c -C "$root" --exclude=./.git --exclude='./build' --exclude='./build-*' \
      --exclude='./obj-*' --exclude='__pycache__' . | tar -x -C "$tree"
fi

echo "package.sh: dpkg-buildpackage ${build[*]}${*:+ $*} in $tree"
(cd "$tree" && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$jobs" \
   dpkg-buildpackage -us -uc "${build[@]}" "$@") >"$work.log" 2>&1 ||
  { tail -n 40 "$work.log" >&2; echo "package.sh: dpkg-buildpackage failed, log in $work.log" >&2; exit 1; }
made=()
for file in "$work"/*; do
  [[ -f $file ]] || continue
  mv -f "$file" "$out/"
  made+=("$(basename "$file")")
done
rm -rf "$work" "$work.log"
printf 'package.sh: made %s\n' "${made[@]/#/$out/}"
