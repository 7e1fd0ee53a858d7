#!/usr/bin/env bash
# Unpacks Debian's sdl12-compat (SDL 1.2 on top of SDL2) beside the classic
# libraries, without installing it, and prints the folder that holds its
# libSDL-1.2.so.0. Run a program against it with
#   LD_LIBRARY_PATH="$(scripts/sdl12-compat.sh)" ./tavolin2
# The unpacked copy is cached in ${TAVOLIN_CACHE:-$HOME/.cache/tavolin2}.
set -euo pipefail
cache=${TAVOLIN_CACHE:-$HOME/.cache/tavolin2}/sdl12-compat
libdir=$cache/root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)
if [[ ! -e $libdir/libSDL-1.2.so.0 ]]; then
  mkdir -p "$cache/debs"
  (cd "$cache/debs" && apt-get download libsdl1.2-compat libsdl1.2-compat-shim >/dev/null 2>&1 ||
     { apt-get update -qq >/dev/null 2>&1 || sudo apt-get update -qq >/dev/null 2>&1; apt-get download libsdl1.2-compat libsdl1.2-compat-shim >/dev/null; })
  for deb in "$cache"/debs/*.deb; do dpkg-deb -x "$deb" "$cache/root"; done
fi
[[ -e $libdir/libSDL-1.2.so.0 ]] || { echo "sdl12-compat: no libSDL-1.2.so.0 under $libdir" >&2; exit 1; }
echo "$libdir"
