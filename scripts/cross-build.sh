#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds the Debian package for ARCH (arm64, armhf) the Debian way,
# dpkg-buildpackage --host-arch with the build profiles cross and nocheck
# (scripts/package.sh), in the cross chroot (scripts/cross-chroot.sh, made
# when needed), from a copy of this tree with its uncommitted changes. The
# .deb, its -dbgsym, .buildinfo and .changes go into the build folder (the
# default build/), as tavolin2_VERSION_ARCH.deb and so on.
#   scripts/cross-build.sh [--cached] ARCH [BUILD_FOLDER]
# --cached: only in a chroot already made, failing (status 3) without one.
#   JOBS  compiler jobs (4 by default)
#   TAVOLIN_CROSS_TREE  the folder in the chroot to build in, left there
#                       (a fresh one, removed afterwards, by default)
set -Eeuo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/.." && pwd)
log() { echo "cross-build: $*" >&2; }
trap 'log "stopped: line $LINENO of ${BASH_SOURCE[0]##*/} failed"' ERR
cached=()
[[ ${1:-} != --cached ]] || { cached=(--cached); shift; }
arch=${1:?usage: cross-build.sh [--cached] arm64|armhf [BUILD_FOLDER]}
out=$(mkdir -p "${2:-$source_dir/build}" && cd "${2:-$source_dir/build}" && pwd)
jobs=${JOBS:-4}
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

start=$SECONDS
root=$("$here/cross-chroot.sh" "${cached[@]}" "$arch")
log "chroot ready after $((SECONDS - start)) s"
# A folder of its own in the shared chroot, so that builds from two clones, or
# a test's beside make package's, never meet: TAVOLIN_CROSS_TREE names one the
# caller keeps (the cross test reads the build there), else it goes at the end.
if [[ -n ${TAVOLIN_CROSS_TREE:-} ]]; then
  inside=$TAVOLIN_CROSS_TREE
  "${sudo[@]}" rm -rf "$root$inside"
else
  inside=$("${sudo[@]}" mktemp -d "$root/build/tavolin2-$arch.XXXXXX")
  "${sudo[@]}" chmod 755 "$inside"
  inside=${inside#"$root"}
  trap '"${sudo[@]}" rm -rf "$root$inside"' EXIT
fi
work=$root$inside
"${sudo[@]}" mkdir -p "$work/src" "$work/out"
# The files git knows or would add, as they are now in this tree; where the
# tree is no checkout of its own (a source tarball unpacked, even inside
# another checkout), everything but the build folders.
if [[ -e $source_dir/.git ]]; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [[ -e $file ]] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | "${sudo[@]}" tar -C "$work/src" -xf -
else
  tar -c -C "$source_dir" --exclude=./.git --exclude='./build' --exclude='./build-*' \
    --exclude='./obj-*' -f - . | "${sudo[@]}" tar -C "$work/src" -xf -
fi
"$here/cross-chroot.sh" --run "$arch" env JOBS="$jobs" DEB_BUILD_OPTIONS=nocheck \
  "$inside/src/scripts/package.sh" binary "$inside/out" --host-arch="$arch" \
  --build-profiles=cross,nocheck >&2
log "built in $((SECONDS - start)) s"
for file in "$work"/out/*; do
  [[ -f $file ]] || continue
  cp "$file" "$out/"
  echo "$out/${file##*/}"
done
