#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The package for another architecture, cross-built in the cross chroot
# (scripts/cross-build.sh), checked under qemu-user called by name: the
# program opens its window, draws and ends with status 0 on SIGTERM and on
# ESC; its frames, from before the first slide through every slide and the
# whole message, are the bytes this machine's build draws from the same res/;
# the package holds the files this machine's package holds, and installs.
# Usage: cross_test.sh arm64|armhf
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../desktop/lib.sh"
arch=$1
case $arch in
arm64) qemu=qemu-aarch64-static ;;
armhf) qemu=qemu-arm-static ;;
*) echo "unknown architecture $arch"; exit 2 ;;
esac
scripts=$TAVOLIN_SOURCE_DIR/scripts
sudo=()
[[ $(id -u) == 0 ]] || sudo=(sudo -n)
[[ $(id -u) == 0 ]] || sudo -n true 2>/dev/null ||
    skip "the cross chroot needs root, or sudo without a password"
# Making the chroot fetches from Debian's archive, which a test never does.
root=$("$scripts/cross-chroot.sh" --cached "$arch" 2>&1) ||
    skip "$root (make package ARCH=$arch makes it)"
in_chroot() { "$scripts/cross-chroot.sh" --run "$arch" "$@"; }

out=$TAVOLIN_BUILD_DIR/tests/cross-$arch
"$scripts/cross-build.sh" --cached "$arch" "$out" >"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; fail "the $arch cross build failed"; finish; }
tree=/build/tavolin2-$arch
pass "cross-built: $(grep -o 'built in .*' "$work/build.log")"

# --- the generators under qemu ----------------------------------------------------
# Built for the target and run there, they make the bytes they make here.
if in_chroot sh -euc 'cd "$1"
        cmake -S src -B tools-target -DTAVOLIN_TOOLS_ONLY=ON -DTAVOLIN_CROSS_ARCH="$2" \
          -DCMAKE_TOOLCHAIN_FILE="$1/src/cmake/debian-cross.cmake" \
          -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/$3" >/dev/null
        cmake --build tools-target -j "${4:-4}" >/dev/null' sh "$tree" "$arch" "$qemu" "${JOBS:-4}" \
        >"$work/tools.log" 2>&1; then
    if diff -r "$root$tree/tools/res" "$root$tree/tools-target/res" >"$work/res.diff" &&
        diff -r "$root$tree/tools/icons" "$root$tree/tools-target/icons" >>"$work/res.diff"; then
        pass "res/ and the icons: the same bytes from the $arch generators"
    else
        fail "the $arch generators make other bytes:"; cat "$work/res.diff"
    fi
else
    cat "$work/tools.log"; fail "the $arch generators did not build or run"
fi

# --- the program under qemu ------------------------------------------------------
in_chroot bash "$tree/src/tests/cross/target_run.sh" "$qemu" "$tree/cross" ||
    fail "the $arch program under $qemu"

# --- frames ------------------------------------------------------------------------
# A dump every 60 frames: each character of the message is on screen for 65
# frames, each slide for over 500, and all sixteen have shown by frame 8200.
frames=($(seq 60 60 8220))
run=$work/run
mkdir -p "$run"
ln -s "$root$tree/cross/res" "$run/res"
(cd "$run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$TAVOLIN_TEST_TOOLS/frame_dump" render "$work/native" "${frames[@]}")
in_chroot sh -euc 'tree=$1 qemu=$2; shift 2; rm -rf "$tree/frames"; mkdir "$tree/frames"
    cd "$tree/cross"
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$qemu" ./frame_dump render "$tree/frames/target" "$@"' \
    sh "$tree" "$qemu" "${frames[@]}" || fail "the $arch frame dumper failed"
differing=()
for frame in "${frames[@]}"; do
    cmp -s "$work/native.$frame" "$root$tree/frames/target.$frame" || differing+=("$frame")
done
((${#differing[@]} == 0)) && pass "${#frames[@]} frames, 60 to 8220, the same bytes on $arch" ||
    fail "frames differing on $arch: ${differing[*]}"

# --- the package -------------------------------------------------------------------
deb=$(ls "$out"/tavolin2_*_"$arch".deb)
(cd "$work" && cpack -G DEB -B "$work/native-deb" --config "$TAVOLIN_BUILD_DIR/CPackConfig.cmake" \
    >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack failed"; finish; }
native_deb=$(ls "$work"/native-deb/tavolin2_*.deb)
files_of() { dpkg-deb -c "$1" | awk '{ print $1, $6 }' | sort; }
if diff <(files_of "$native_deb") <(files_of "$deb") >"$work/files.diff"; then
    pass "$(basename "$deb") holds the files $(basename "$native_deb") holds, with their modes"
else
    fail "the packages' files differ:"; cat "$work/files.diff"
fi
[[ $(dpkg-deb -f "$deb" Architecture) == "$arch" ]] && pass "Architecture: $arch" ||
    fail "Architecture: $(dpkg-deb -f "$deb" Architecture)"
"${sudo[@]}" cp "$deb" "$root/build/"
if in_chroot sh -euc 'dpkg -i "$1" >/dev/null && dpkg -L "tavolin2:$2" | while read -r f; do
        [ -e "$f" ] || { echo "missing after install: $f"; exit 1; }; done' \
        sh "/build/$(basename "$deb")" "$arch"; then
    pass "installs in the $arch chroot with every file in place"
else
    fail "does not install in the $arch chroot"
fi
in_chroot dpkg --purge "tavolin2:$arch" >/dev/null 2>&1 || true
"${sudo[@]}" rm -f "$root/build/$(basename "$deb")"
finish
