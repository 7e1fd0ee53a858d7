#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The package for another architecture, cross-built the Debian way in the
# cross chroot (scripts/cross-build.sh) and checked there under qemu-user
# called by name: it holds the files this machine's package holds and
# installs; the installed program opens its window, draws and ends with
# status 0 on SIGTERM and on ESC; the target's frames, from before the first
# slide through every slide and the whole message, are the bytes this
# machine's build draws from the same res/; and the generators built for the
# target make the bytes they make here.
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
[[ $arch != "$(dpkg --print-architecture)" ]] ||
    skip "this machine is $arch itself: the other tests run its own build"
sudo=()
[[ $(id -u) == 0 ]] || sudo=(sudo -n)
[[ $(id -u) == 0 ]] || sudo -n true 2>/dev/null ||
    skip "the cross chroot needs root, or sudo without a password"
# Making the chroot fetches from Debian's archive, which a test never does.
root=$("$scripts/cross-chroot.sh" --cached "$arch" 2>&1) ||
    skip "$root (make test's set-up and make package ARCH=$arch make it)"
in_chroot() { "$scripts/cross-chroot.sh" --run "$arch" "$@"; }
jobs=${JOBS:-4}
# The chroot is shared by every clone using the cache, and this test installs
# and purges the package in it: one such test at a time for each chroot.
exec 8>"$root.test-lock"
flock 8
tree=/build/test-$arch

out=$work/out
TAVOLIN_CROSS_TREE=$tree "$scripts/cross-build.sh" --cached "$arch" "$out" >"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; fail "the $arch package build failed"; finish; }
pass "the $arch package: $(grep -o 'built in .*' "$work/build.log")"
deb=$(ls "$out"/tavolin2_*_"$arch".deb)

# --- the package's files ---------------------------------------------------------
JOBS=$jobs "$scripts/package.sh" binary "$work/native" >"$work/native.log" 2>&1 ||
    { cat "$work/native.log"; fail "this machine's package build failed"; finish; }
native_deb=$(ls "$work"/native/tavolin2_*_"$(dpkg --print-architecture)".deb)
files_of() { dpkg-deb -c "$1" | awk '{ print $1, $6 }' | sort; }
if diff <(files_of "$native_deb") <(files_of "$deb") >"$work/files.diff"; then
    pass "${deb##*/} holds the files ${native_deb##*/} holds, with their modes"
else
    fail "the packages' files differ:"; cat "$work/files.diff"
fi
[[ $(dpkg-deb -f "$deb" Architecture) == "$arch" ]] && pass "Architecture: $arch" ||
    fail "Architecture: $(dpkg-deb -f "$deb" Architecture)"

# The target's hardening: bound at start-up, position-independent, the stack
# protector and glibc's fortified calls.
dpkg-deb -x "$deb" "$work/unpacked"
programs=$work/unpacked/usr/libexec/tavolin2
# readelf's output is read whole: a grep -q that stops early would fail the
# pipe through readelf's SIGPIPE.
for program in "$programs/tavolin2" "$programs/tavolin2-launcher" "$programs/screen-size"; do
    dynamic=$(readelf -d "$program")
    grep -q 'FLAGS_1.*NOW.*PIE' <<<"$dynamic" && pass "${program##*/}: bind-now, PIE" ||
        fail "${program##*/} is not bound at start-up and position-independent"
done
symbols=$(readelf --dyn-syms -W "$programs/tavolin2")
grep -q ' __stack_chk_fail' <<<"$symbols" && grep -q ' __[a-z]*printf_chk' <<<"$symbols" &&
    pass "tavolin2: stack protector, fortified calls" ||
    fail "tavolin2 lacks the stack protector or the fortified calls"

# --- installed, under qemu -------------------------------------------------------
"${sudo[@]}" cp "$deb" "$root/build/"
installed=0
if in_chroot sh -euc 'dpkg -i "$1" >/dev/null && dpkg -L "tavolin2:$2" | while read -r f; do
        [ -e "$f" ] || { echo "missing after install: $f"; exit 1; }; done' \
        sh "/build/${deb##*/}" "$arch"; then
    installed=1
    pass "installs in the $arch chroot with every file in place"
else
    fail "does not install in the $arch chroot"
fi
if ((installed)); then
    in_chroot bash "$tree/src/tests/cross/target_run.sh" "$qemu" \
        /usr/libexec/tavolin2/tavolin2 /usr/share/tavolin2/res ||
        fail "the installed $arch program under $qemu"
fi

# --- frames ------------------------------------------------------------------------
# The frame dumper built for the target beside the intro's code; a dump every
# 60 frames: each character of the message is on screen for 65 frames, each
# slide for over 500, and all sixteen have shown by frame 8200.
frames=($(seq 60 60 8220))
if in_chroot sh -euc 'tree=$1 arch=$2 qemu=$3 jobs=$4; shift 4; cd "$tree"
        cmake -S src -B tools -DTAVOLIN_TOOLS_ONLY=ON >/dev/null
        cmake --build tools -j "$jobs" >/dev/null
        cmake -S src -B cross -DCMAKE_TOOLCHAIN_FILE="$tree/src/cmake/debian-cross.cmake" \
          -DTAVOLIN_CROSS_ARCH="$arch" -DTAVOLIN_HOST_TOOLS="$tree/tools" >/dev/null
        cmake --build cross -j "$jobs" --target tavolin_core >/dev/null
        triplet=$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
        "$triplet-g++" -std=c++20 -O2 -Isrc/src src/tests/desktop/frame_dump.cpp \
          cross/src/libtavolin_core.a $("$triplet-pkg-config" --cflags --libs SDL_mixer sdl) -lm \
          -o cross/frame_dump
        mkdir frames && cd tools
        SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$qemu" ../cross/frame_dump render \
          "$tree/frames/target" "$@"' sh "$tree" "$arch" "$qemu" "$jobs" "${frames[@]}" \
        >"$work/frames.log" 2>&1; then
    run=$work/run
    mkdir -p "$run"
    ln -s "$root$tree/tools/res" "$run/res"
    (cd "$run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        "$TAVOLIN_TEST_TOOLS/frame_dump" render "$work/native" "${frames[@]}")
    differing=()
    for frame in "${frames[@]}"; do
        cmp -s "$work/native.$frame" "$root$tree/frames/target.$frame" || differing+=("$frame")
    done
    ((${#differing[@]} == 0)) && pass "${#frames[@]} frames, 60 to 8220, the same bytes on $arch" ||
        fail "frames differing on $arch: ${differing[*]}"
else
    cat "$work/frames.log"; fail "the $arch frame dumper did not build or run"
fi

# --- the generators under qemu ------------------------------------------------------
if in_chroot sh -euc 'cd "$1"
        cmake -S src -B tools-target -DTAVOLIN_TOOLS_ONLY=ON -DTAVOLIN_CROSS_ARCH="$2" \
          -DCMAKE_TOOLCHAIN_FILE="$1/src/cmake/debian-cross.cmake" \
          -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/$3" >/dev/null
        cmake --build tools-target -j "$4" >/dev/null' sh "$tree" "$arch" "$qemu" "$jobs" \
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

in_chroot dpkg --purge "tavolin2:$arch" >/dev/null 2>&1 || true
"${sudo[@]}" rm -rf "$root/build/${deb##*/}" "$root$tree"
finish
