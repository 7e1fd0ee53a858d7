#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser build's libraries - SDL 1.2 with our browser back end
# (web/sdl/), SDL_mixer 1.2 and the libmikmod it plays XM with - from
# Debian's own source packages (scripts/debian-sources.txt), Debian's patches
# applied, with emcc into a prefix outside the clone, and prints that prefix.
# Each version of this script and of web/sdl/, with each emcc, builds into a
# prefix named by their hash, so clones at different versions sharing one
# cache never wipe each other's libraries (under 2 MB each); a stamp in it
# marks it finished, so later runs only print it. The libraries are the same
# bytes wherever the cache and the checkout lie, whoever builds them and
# whatever order the file system lists files in: objects are named after their
# place in the library's source tree, archived in byte order of their names,
# and the build's paths are kept out of what the compiler writes.
#   scripts/web-deps.sh          build when needed, print the prefix
#   scripts/web-deps.sh --cached print the prefix if it is built, else fail
#                                (status 3) without fetching anything
#   TAVOLIN_CACHE=/some/dir ...  cache somewhere else than ~/.cache/tavolin2
set -Eeuo pipefail
here=$(cd "$(dirname "$0")" && pwd)
backend=$(cd "$here/../web/sdl" && pwd)
cache=${TAVOLIN_CACHE:-$HOME/.cache/tavolin2}/web
# Globs and sort in byte order, messages untranslated, whatever the caller's
# locale.
export LC_ALL=C
# emcc's JavaScript tools need Debian's node modules (acorn), which a Node.js
# from elsewhere does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Another emcc builds anew: its first line names its version.
compiler=$(emcc --version 2>/dev/null | sed -n 1p || true)
# How the sources are fetched (deb-src.sh) leaves the libraries as they are,
# so it is not part of the hash.
hash=$( (cat "$here/web-deps.sh" "$here/debian-sources.txt" "$backend"/*
  echo "$compiler") | sha256sum | cut -d' ' -f1)
prefix=$cache/prefix-${hash:0:16}
stamp=$prefix/.complete
jobs=${JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
# Nothing compiled may hold the path of the cache it was built in.
cflags=(-O2 -DNDEBUG "-ffile-prefix-map=$cache/=")

log() { echo "web-deps: $*" >&2; }
trap 'log "stopped: line $LINENO of ${BASH_SOURCE[0]##*/} failed"' ERR
source "$here/deb-src.sh"
open_cache "$@"
command -v emcc >/dev/null || { log "emcc missing (scripts/packages-web.txt)"; exit 1; }
read_debian_sources

# Compiles the named C files, relative to the current folder, into objects
# under obj/ named after those paths, in parallel, and archives them as the
# given library in byte order of their names (llvm-ar writes no dates, owners
# or modes).
compile_archive() {
  local lib=$1 source objects=()
  shift
  for source in "$@"; do
    [[ $source != /* ]] || { log "$source: sources are named inside the library's tree"; exit 1; }
  done
  rm -rf obj && mkdir obj
  export WEB_DEPS_FLAGS="${cflags[*]} ${incs[*]} ${defs[*]:-}"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'emcc $WEB_DEPS_FLAGS -c "$1" -o "obj/$(echo "$1" | tr / _).o" || exit 255' _ {} \
    >compile.log 2>&1 ||
    { tail -40 compile.log >&2; log "compiling for $lib failed in $PWD"; exit 1; }
  mapfile -t objects < <(printf '%s\n' "$@" | tr / _ | sed 's/$/.o/; s|^|obj/|' | sort)
  rm -f "$lib" && emar rcsD "$lib" "${objects[@]}"
}

start=$SECONDS
ensure_deb_src "${deb_src_package[@]}"
rm -rf "$prefix"
mkdir -p "$prefix/lib" "$prefix/include/SDL"

log "libmikmod"
fetch_source libmikmod "$cache/src/libmikmod"
step autoreconf autoreconf -fi
# SDL_mixer drives libmikmod's software mixer through its own driver, so no
# audio driver of libmikmod's is wanted; SIMD stays off, as in Debian's build.
# The mix must equal the native one, sample for sample. libmikmod takes a
# 32-bit long for a 32-bit machine and then mixes through its faster 32-bit
# mixers, whose interpolation and volume ramps overflow where the 64-bit ones
# do not (the mix differed in short runs at the starts of ticks). So the
# 64-bit mixers that x86-64 runs are asked for, and the high-quality mixer's
# two unsigned long constants made 64-bit as they are there: dividing a
# negative sum by an unsigned 64-bit 4 rounds it down, which a signed
# division would not (every negative sample came out 1 higher).
mixer=playercode/virtch2.c
sed -i 's/^\(#define SAMPLING_FACTOR (1\)UL/\1ULL/; s/^\(#define FRACMASK ((1\)UL\(.*\)-1UL)/\1ULL\2-1ULL)/' \
  $mixer
[[ $(grep -c '^#define \(SAMPLING_FACTOR\|FRACMASK\) .*ULL' $mixer) -eq 2 ]] ||
  { log "$mixer: the mixer's constants were not found"; exit 1; }
step configure emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" \
  --disable-shared --enable-static --disable-alldrv --disable-doc --disable-threads \
  --disable-dl --disable-simd CFLAGS="${cflags[*]} -DNATIVE_64BIT_INT"
step make emmake make -j"$jobs"
step install emmake make install

log "SDL 1.2"
fetch_source libsdl1.2 "$cache/src/libsdl1.2"
# SDL's configure knows no emscripten host: the library is compiled from a
# fixed list of its portable sources, with our configuration header and our
# browser drivers in the slots of the dummy ones. The header replaces the
# tree's own, which SDL's headers would otherwise find first; the drivers go
# into the tree as src/web/, so that nothing names the checkout they came from.
cp "$backend/SDL_config.h" include/SDL_config.h
mkdir -p src/web && cp "$backend"/*.c src/web/
incs=(-Iinclude -Isrc)
defs=()
sdl_sources=(src/*.c src/audio/*.c src/cdrom/*.c src/cpuinfo/*.c src/events/*.c src/file/*.c
  src/joystick/*.c src/joystick/dummy/*.c src/loadso/dummy/*.c src/stdlib/*.c src/thread/*.c
  src/thread/generic/*.c src/timer/*.c src/video/*.c src/web/*.c)
compile_archive "$prefix/lib/libSDL.a" "${sdl_sources[@]}"
cp include/*.h "$prefix/include/SDL/"

log "SDL_mixer 1.2"
fetch_source sdl-mixer1.2 "$cache/src/sdl-mixer1.2"
# Music is one XM module through libmikmod, linked in; WAV as in Debian.
# Newer clang makes an error of its assigning libmikmod's functions, which
# have gained const parameters, to its older pointer types.
incs=(-I"$prefix/include/SDL" -I"$prefix/include")
defs=(-DMOD_MUSIC -DWAV_MUSIC -Wno-error=incompatible-function-pointer-types)
compile_archive "$prefix/lib/libSDL_mixer.a" mixer.c music.c effects_internal.c \
  effect_position.c effect_stereoreverse.c load_aiff.c load_voc.c wavestream.c \
  music_mod.c dynamic_mod.c
cp SDL_mixer.h "$prefix/include/SDL/"

for lib in libSDL.a libSDL_mixer.a libmikmod.a; do
  [[ -s $prefix/lib/$lib ]] || { log "$lib was not built"; exit 1; }
done
echo "$hash" >"$stamp"
log "built in $((SECONDS - start)) s into $prefix"
echo "$prefix"
