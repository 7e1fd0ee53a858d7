#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the module player the intro's music goes through - libmikmod, from
# Debian's own source package (scripts/debian-sources.txt), Debian's patches
# applied - with AddressSanitizer and UndefinedBehaviorSanitizer into a prefix
# outside the clone, and prints that prefix (libmikmod.so.3 is in its lib/). The
# hostile-module tests load it in place of the system's, so that a module the
# checks accept and the player still reads out of bounds on shows at once.
# Each version of this script, with each compiler, builds into a prefix named
# by their hash; a stamp in it marks it finished, so later runs only print it.
#   scripts/mikmod-sanitize.sh          build when needed, print the prefix
#   scripts/mikmod-sanitize.sh --cached print the prefix if it is built, else
#                                       fail (status 3) without fetching anything
#   TAVOLIN_CACHE=/some/dir ...         cache somewhere else than ~/.cache/tavolin2
# Run a program on it with the sanitizers' runtime loaded first:
#   prefix=$(scripts/mikmod-sanitize.sh)
#   LD_LIBRARY_PATH=$prefix/lib LD_PRELOAD=$(cat "$prefix/asan-runtime") ./tavolin2
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${TAVOLIN_CACHE:-$HOME/.cache/tavolin2}/mikmod-sanitize
compiler=$(gcc --version 2>/dev/null | sed -n 1p || true)
hash=$( (cat "$here/mikmod-sanitize.sh" "$here/debian-sources.txt"
  echo "$compiler") | sha256sum | cut -d' ' -f1)
prefix=$cache/prefix-${hash:0:16}
stamp=$prefix/.complete
jobs=${JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}

log() { echo "mikmod-sanitize: $*" >&2; }
source "$here/deb-src.sh"
open_cache "$@"
command -v gcc >/dev/null || { log "gcc missing (scripts/packages-build.txt)"; exit 1; }
read_debian_sources

start=$SECONDS
ensure_deb_src "${deb_src_package[libmikmod]}"
rm -rf "$prefix"
mkdir -p "$prefix"
fetch_source libmikmod "$cache/src/libmikmod"
# Debian's patches leave configure.ac as it is: the shipped configure serves.
# SDL_mixer drives libmikmod's software mixer through its own driver, so no
# audio driver of libmikmod's is wanted. A sanitizer report goes on (UBSan's
# do by default; ASan's where the runner asks for it), so that one run names
# every fault it reaches. Unoptimised, with line tables alone, it builds in
# 11 s on two cores (-O1 -g took 32 s) and still mixes many times real time.
sanitize="-O0 -g1 -fsanitize=address,undefined -fsanitize-recover=all"
step configure ./configure --prefix="$prefix" --disable-static --enable-shared \
  --disable-alldrv --disable-doc --disable-dl CFLAGS="$sanitize" LDFLAGS="-fsanitize=address,undefined"
step make make -j"$jobs"
step install make install
[[ -e $prefix/lib/libmikmod.so.3 ]] || { log "no libmikmod.so.3 in $prefix/lib"; exit 1; }
# The sanitizers' runtime this library was built with, which a program built
# without them must preload: its path, in a file the tests read.
runtime=$(gcc -print-file-name=libasan.so)
[[ $runtime == /* && -e $runtime ]] || { log "gcc has no AddressSanitizer runtime here"; exit 1; }
echo "$runtime" >"$prefix/asan-runtime"
echo "$hash" >"$stamp"
log "built in $((SECONDS - start)) s: $prefix"
echo "$prefix"
