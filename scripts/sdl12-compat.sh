#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Which SDL 1.2 this machine has, for running the intro on each one.
#   scripts/sdl12-compat.sh          the folder holding sdl12-compat's libSDL-1.2.so.0
#   scripts/sdl12-compat.sh classic  the system's libSDL-1.2.so.0, when it is classic SDL 1.2
# Run a program on sdl12-compat with
#   LD_LIBRARY_PATH="$(scripts/sdl12-compat.sh)" ./tavolin2
# Debian's libsdl1.2-compat installs sdl12-compat in a folder of its own beside
# the system's library; since Debian 13 the system's library is sdl12-compat
# too and there is no classic SDL 1.2 at all. When the asked-for library is not
# here, the reason goes to stderr and the status is 1 (the tests skip with it).
# Nothing is downloaded.
set -euo pipefail
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
case ${1:-compat} in
compat)
    dir=/usr/lib/$multiarch/sdl12-compat
    if [[ ! -e $dir/libSDL-1.2.so.0 ]]; then
        echo "no sdl12-compat: $dir/libSDL-1.2.so.0 is missing (package libsdl1.2-compat)" >&2
        exit 1
    fi
    echo "$dir"
    ;;
classic)
    lib=/usr/lib/$multiarch/libSDL-1.2.so.0
    if [[ ! -e $lib ]]; then
        echo "no SDL 1.2: $lib is missing (package libsdl1.2debian)" >&2
        exit 1
    fi
    # sdl12-compat names its own settings SDL12COMPAT_*; classic SDL has none.
    if grep -q SDL12COMPAT_ "$(readlink -f "$lib")"; then
        echo "no classic SDL 1.2: the system's $lib is sdl12-compat" >&2
        exit 1
    fi
    echo "$lib"
    ;;
*)
    echo "usage: $0 [compat|classic]" >&2
    exit 2
    ;;
esac
