#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the two libraries the fuzz targets (tests/fuzz/) drive - libmikmod and
# classic SDL 1.2, from Debian's own source packages (scripts/debian-sources.txt),
# Debian's patches applied - with clang, AddressSanitizer, UndefinedBehaviorSanitizer
# and libFuzzer's coverage instrumentation (-fsanitize=fuzzer-no-link), as static
# libraries into a prefix outside the clone, and prints that prefix. SDL is
# built with what its BMP loader and the surface conversion need: the dummy
# video driver, no audio, no X, no joystick.
# Each version of this script, with each clang, builds into a prefix named by
# their hash; a stamp in it marks it finished, so later runs only print it.
#   scripts/fuzz-deps.sh            build when needed, print the prefix
#   scripts/fuzz-deps.sh --cached   print the prefix if it is built, else fail
#                                   (status 3) without fetching anything
#   TAVOLIN_CACHE=/some/dir ...     cache somewhere else than ~/.cache/tavolin2
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${TAVOLIN_CACHE:-$HOME/.cache/tavolin2}/fuzz
compiler=$(clang --version 2>/dev/null | sed -n 1p || true)
hash=$( (cat "$here/fuzz-deps.sh" "$here/debian-sources.txt"
  echo "$compiler") | sha256sum | cut -d' ' -f1)
prefix=$cache/prefix-${hash:0:16}
stamp=$prefix/.complete
jobs=${JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}

log() { echo "fuzz-deps: $*" >&2; }
source "$here/deb-src.sh"
open_cache "$@"
command -v clang >/dev/null || { log "clang missing (scripts/packages-test.txt)"; exit 1; }
# libFuzzer and the sanitizers' runtime are a package of their own, which
# clang only recommends (scripts/packages-test.bookworm.txt and .trixie.txt).
probe=$(mktemp -d)
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$probe/probe.cpp"
clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>"$probe/log" ||
  { cat "$probe/log" >&2; rm -rf "$probe"; log "clang cannot link a libFuzzer target here"; exit 1; }
rm -rf "$probe"
read_debian_sources

start=$SECONDS
ensure_deb_src "${deb_src_package[libmikmod]}" "${deb_src_package[libsdl1.2]}"
rm -rf "$prefix"
mkdir -p "$prefix"
# Optimised a little, as libFuzzer's own guide advises: unoptimised code runs
# the mixer several times slower, for the same coverage. UBSan's reports
# recover, so that the runners' suppressions (tests/fuzz/ubsan.supp) can take
# back the one every 8-bit sample shows; UBSAN_OPTIONS=halt_on_error=1 makes
# the rest end the run.
# Newer clangs (Debian 13's 19) make the old C these sources are written in
# (functions used undeclared, ints for pointers) errors; here they stay warnings.
flags="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link"
flags+=" -Wno-error=implicit-function-declaration -Wno-error=implicit-int -Wno-error=int-conversion"
flags+=" -Wno-error=incompatible-function-pointer-types"
export CC=clang CFLAGS="$flags" LDFLAGS="-fsanitize=address,undefined"

# SDL_mixer drives libmikmod's software mixer through its own driver, so no
# audio driver of libmikmod's is wanted.
fetch_source libmikmod "$cache/src/libmikmod"
step configure ./configure --prefix="$prefix" --enable-static --disable-shared \
  --disable-alldrv --disable-doc --disable-dl --disable-threads
step make make -j"$jobs"
step install make install

fetch_source libsdl1.2 "$cache/src/libsdl1.2"
step configure ./configure --prefix="$prefix" --enable-static --disable-shared \
  --disable-audio --disable-joystick --disable-cdrom --disable-loadso --disable-assembly \
  --disable-video-x11 --disable-video-dga --disable-video-fbcon --disable-video-directfb \
  --disable-video-ps3 --disable-video-ggi --disable-video-svga --disable-video-aalib \
  --disable-video-caca --disable-video-opengl --disable-video-nanox --disable-input-tslib \
  --disable-pulseaudio --disable-alsa --disable-esd --disable-arts --disable-nas --disable-rpath \
  --enable-video-dummy
step make make -j"$jobs"
step install make install
for lib in libmikmod.a libSDL.a; do
  [[ -e $prefix/lib/$lib ]] || { log "no $lib in $prefix/lib"; exit 1; }
done
echo "$hash" >"$stamp"
log "built in $((SECONDS - start)) s: $prefix"
echo "$prefix"
