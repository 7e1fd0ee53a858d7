#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds the intro's Windows libraries - SDL 1.2, SDL_mixer 1.2 and the
# libmikmod it plays XM with - from Debian's own source packages, Debian's
# patches applied, into a mingw prefix outside the clone, and prints that
# prefix. Each version of this script, with each cross compiler, builds into a
# prefix named by their hash, so clones at different versions sharing one cache
# never wipe each other's libraries (5 MB each); a stamp in it marks it
# finished, so later runs (CI) only print it.
#   scripts/windows-deps.sh          build when needed, print the prefix
#   scripts/windows-deps.sh --cached print the prefix if it is built, else fail
#                                    (status 3) without fetching anything
#   TAVOLIN_CACHE=/some/dir ...      cache somewhere else than ~/.cache/tavolin2
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
host=x86_64-w64-mingw32
cache=${TAVOLIN_CACHE:-$HOME/.cache/tavolin2}/mingw
# Another cross compiler builds anew: its first line names its version.
compiler=$($host-gcc --version 2>/dev/null | sed -n 1p || true)
# How the sources are fetched (deb-src.sh) leaves the libraries as they are,
# so it is not part of the hash.
hash=$( (cat "$here/windows-deps.sh" "$here/debian-sources.txt"
  echo "$compiler") | sha256sum | cut -d' ' -f1)
prefix=$cache/prefix-${hash:0:16}
stamp=$prefix/.complete
jobs=${JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}

log() { echo "windows-deps: $*" >&2; }
source "$here/deb-src.sh"
open_cache "$@"
command -v $host-gcc >/dev/null || { log "$host-gcc missing (scripts/packages-windows.txt)"; exit 1; }
read_debian_sources

# The zip ships each library's licence as its Debian source package states it,
# with the source package's name and version, kept here beside the DLLs.
record_source() {
  local pkg=$1 doc=$prefix/share/doc/$1
  mkdir -p "$doc"
  cp debian/copyright "$doc/copyright"
  dpkg-parsechangelog -S Version >"$doc/version"
}

# Debian's rules regenerate the build system (dh_autoreconf), so the patches
# made to configure.in take effect; the same is done here.
regenerate() {
  step autoreconf env "$@" autoreconf -fi
}

# libtool's check of dependent libraries rejects static import archives such as
# libdxguid.a and then builds no DLL at all; pass_all lets them through. The
# linker's time stamp stays out of the DLLs, so that two builds are the same.
cross_configure() {
  step configure ./configure --host=$host --prefix="$prefix" --disable-static --enable-shared \
    CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib -static-libgcc -Wl,--no-insert-timestamp" \
    PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" lt_cv_deplibs_check_method=pass_all "$@"
}

# Builds and installs; a package's make targets can be named, the default
# being all and install.
build_install() {
  local target=${1:-all}
  shift || true
  step make make -j"$jobs" "$target"
  step install make "${@:-install}"
}

start=$SECONDS
ensure_deb_src "${deb_src_package[@]}"
rm -rf "$prefix"
mkdir -p "$prefix"

log "libmikmod"
fetch_source libmikmod "$cache/src/libmikmod"
record_source libmikmod
regenerate
# SDL_mixer drives libmikmod's software mixer through its own driver, so no
# audio driver of libmikmod's is wanted.
cross_configure --disable-alldrv --disable-doc --disable-threads --disable-dl
build_install

log "SDL 1.2"
fetch_source libsdl1.2 "$cache/src/libsdl1.2"
record_source libsdl1.2
# All of Debian's patches stay but one: dont_propagate_lpthread trims the link
# line of sdl-config and sdl.pc to -lSDL, which suits Linux but on Windows
# drops -lmingw32 -lSDLmain -mwindows, without which SDL_main is never called.
step unpatch patch -R -p1 -i debian/patches/dont_propagate_lpthread.diff
regenerate AUTOHEADER=true LIBTOOLIZE="libtoolize -fi" \
  ACLOCAL="aclocal --force --install -I /usr/share/aclocal/ -I acinclude"
# No stdio redirect: the intro writes no files, not even stdout.txt beside it.
cross_configure --disable-stdio-redirect --disable-rpath --disable-video-opengl \
  --disable-cdrom
build_install

log "SDL_mixer 1.2"
fetch_source sdl-mixer1.2 "$cache/src/sdl-mixer1.2"
record_source sdl-mixer1.2
# Its acinclude/ carries an old libtool.m4 that must lose to the system's.
regenerate AUTOMAKE="automake --foreign" LIBTOOLIZE="libtoolize -fi" \
  ACLOCAL="aclocal --force --install -I /usr/share/aclocal/ -I acinclude"
# Its dynamic_mod.c assigns libmikmod 3.3's functions, which take const
# strings, to pointers declared without const: a warning for GCC up to 13,
# an error by default from GCC 14 (Debian 13) on, where it is made a warning
# again. A compiler that only warns gets configure's own CFLAGS, so that its
# libraries stay what they were.
mixer_cflags=()
if ! echo 'long l; int *p = &l;' | $host-gcc -x c -c -o /dev/null - 2>/dev/null; then
  mixer_cflags=(CFLAGS="-g -O2 -Wno-error=incompatible-pointer-types")
fi
# Music is one XM module: libmikmod, linked in, and no other format.
cross_configure --with-sdl-prefix="$prefix" --disable-sdltest "${mixer_cflags[@]}" \
  --enable-music-mod --disable-music-mod-shared --disable-music-mod-modplug \
  --disable-music-cmd --disable-music-wave --disable-music-midi \
  --disable-music-timidity-midi --disable-music-native-midi --disable-music-fluidsynth-midi \
  --disable-music-ogg --disable-music-flac --disable-music-mp3 --disable-music-mp3-mad-gpl \
  LIBMIKMOD_CONFIG="$prefix/bin/libmikmod-config"
# Only the library: its sample players are not wanted, and the DLL needs only
# SDL itself, not the SDLmain start-up that programs link.
sed -i "s|^SDL_LIBS = .*|SDL_LIBS = -L$prefix/lib -lSDL|" Makefile
build_install build/libSDL_mixer.la install-hdrs install-lib

for dll in libSDL-1-2-0.dll libSDL_mixer-1-2-0.dll libmikmod-3.dll; do
  [[ -f $prefix/bin/$dll ]] || { log "$dll was not built"; exit 1; }
done
for pkg in libmikmod libsdl1.2 sdl-mixer1.2; do
  [[ -s $prefix/share/doc/$pkg/copyright ]] || { log "no copyright of $pkg"; exit 1; }
done
echo "$hash" >"$stamp"
log "built in $((SECONDS - start)) s into $prefix"
echo "$prefix"
