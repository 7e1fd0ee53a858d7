#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds the Debian package for ARCH (arm64, armhf) in the cross chroot
# (scripts/cross-chroot.sh, made when needed), from a copy of this tree with
# its uncommitted changes, and leaves the .deb in the build folder (the
# default build/) as tavolin2_VERSION_ARCH.deb. Also kept there, for the cross
# tests: cross-ARCH/, the target's build tree, and tools/, the native
# generators' build.
#   scripts/cross-build.sh [--cached] ARCH [BUILD_FOLDER]
# --cached: only in a chroot already made, failing (status 3) without one.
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
work=$root/build/tavolin2-$arch
"${sudo[@]}" rm -rf "$work"
"${sudo[@]}" mkdir -p "$work/src"
# The files git knows or would add, as they are now in this tree.
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
  tar --null -T - -cf -) | "${sudo[@]}" tar -C "$work/src" -xf -
inside=/build/tavolin2-$arch
"$here/cross-chroot.sh" --run "$arch" sh -euc '
  cd "$1"
  # The generators for this machine, then everything else for the target,
  # running those generators; the package from the target tree.
  cmake -S src -B tools -DTAVOLIN_TOOLS_ONLY=ON >/dev/null
  cmake --build tools -j "$3" >/dev/null
  cmake -S src -B cross -DCMAKE_TOOLCHAIN_FILE="$1/src/cmake/debian-cross.cmake" \
    -DTAVOLIN_CROSS_ARCH="$2" -DTAVOLIN_HOST_TOOLS="$1/tools" \
    -DBUILD_TESTING=OFF -DTAVOLIN_BENCHMARKS=OFF -DTAVOLIN_VIDEO=OFF >/dev/null
  cmake --build cross -j "$3" >/dev/null
  # The frame dumper of the tests, for the cross tests to compare frames with.
  triplet=$(dpkg-architecture -a"$2" -qDEB_HOST_GNU_TYPE 2>/dev/null)
  "$triplet-g++" -std=c++20 -O2 -Isrc/src src/tests/desktop/frame_dump.cpp \
    cross/src/libtavolin_core.a $("$triplet-pkg-config" --cflags --libs SDL_mixer sdl) -lm \
    -o cross/frame_dump
  cd cross && cpack -G DEB >/dev/null' sh "$inside" "$arch" "$jobs"
log "built in $((SECONDS - start)) s"
rm -rf "$out/cross-$arch"
mkdir -p "$out/cross-$arch"
"${sudo[@]}" cp -r "$work/cross/." "$out/cross-$arch/"
"${sudo[@]}" chown -R "$(id -u):$(id -g)" "$out/cross-$arch"
for deb in "$out/cross-$arch"/tavolin2_*_"$arch".deb; do
  cp "$deb" "$out/"
  echo "$out/${deb##*/}"
done
