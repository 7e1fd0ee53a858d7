#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds the intro's Windows libraries - SDL 1.2, SDL_mixer 1.2 and the
# libmikmod it plays XM with - from Debian's own source packages, Debian's
# patches applied, into a mingw prefix outside the clone, and prints that
# prefix. Each version of this script builds into a prefix named by its hash,
# so clones at different versions sharing one cache never wipe each other's
# libraries (5 MB each); a stamp in it marks it finished, so later runs (CI)
# only print it.
#   scripts/windows-deps.sh          build when needed, print the prefix
#   TAVOLIN_CACHE=/some/dir ...      cache somewhere else than ~/.cache/tavolin2
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
host=x86_64-w64-mingw32
cache=${TAVOLIN_CACHE:-$HOME/.cache/tavolin2}/mingw
hash=$(sha256sum "$here/windows-deps.sh" | cut -d' ' -f1)
prefix=$cache/prefix-${hash:0:16}
stamp=$prefix/.complete
jobs=${JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}

# One build at a time per cache; a second caller waits and then finds it done.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [[ -f $stamp && $(cat "$stamp") == "$hash" ]]; then
  echo "$prefix"
  exit 0
fi

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
log() { echo "windows-deps: $*" >&2; }
command -v $host-gcc >/dev/null || { log "$host-gcc missing (scripts/packages-windows.txt)"; exit 1; }

# apt-get source wants deb-src entries for the archive the binary packages come
# from; they are derived from its enabled deb entries, in both apt formats.
ensure_deb_src() {
  apt-cache showsrc libsdl1.2 2>/dev/null | grep -q '^Package:' && return 0
  local tmp f
  tmp=$(mktemp -d)
  shopt -s nullglob
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ $f == */tavolin2-deb-src.sources ]] && continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /debian|ubuntu/ && !/(^|\n)Enabled: *[Nn]o/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
  done >"$tmp/deb-src.sources"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ $f == */tavolin2-deb-src.list || ! -f $f ]] && continue
    sed -n '/debian\|ubuntu/s/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
  done >"$tmp/deb-src.list"
  shopt -u nullglob
  [[ -s $tmp/deb-src.sources ]] &&
    "${sudo[@]}" install -m 644 "$tmp/deb-src.sources" /etc/apt/sources.list.d/tavolin2-deb-src.sources
  [[ -s $tmp/deb-src.list ]] &&
    "${sudo[@]}" install -m 644 "$tmp/deb-src.list" /etc/apt/sources.list.d/tavolin2-deb-src.list
  rm -rf "$tmp"
  log "added deb-src entries under /etc/apt/sources.list.d/tavolin2-deb-src.*"
  "${sudo[@]}" apt-get update -qq
  apt-cache showsrc libsdl1.2 2>/dev/null | grep -q '^Package:' ||
    { log "no source package libsdl1.2 in the archive"; exit 1; }
}

# apt-get source unpacks with dpkg-source -x, which applies Debian's patches;
# the folder it made is the only one in a fresh work folder.
fetch() {
  local pkg=$1 work=$cache/src/$1
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get source -qq "$pkg" >fetch.log 2>&1) ||
    { cat "$work/fetch.log" >&2; log "apt-get source $pkg failed"; exit 1; }
  find "$work" -mindepth 1 -maxdepth 1 -type d
}

# The zip ships each library's licence as its Debian source package states it,
# with the source package's name and version, kept here beside the DLLs.
record_source() {
  local pkg=$1 doc=$prefix/share/doc/$1
  mkdir -p "$doc"
  cp debian/copyright "$doc/copyright"
  dpkg-parsechangelog -S Version >"$doc/version"
}

# Runs one build step with its output in a log that is shown when it fails.
step() {
  local name=$1
  shift
  "$@" >"$name.log" 2>&1 || { tail -40 "$name.log" >&2; log "$name failed in $PWD"; exit 1; }
}

# Debian's rules regenerate the build system (dh_autoreconf), so the patches
# made to configure.in take effect; the same is done here.
regenerate() {
  step autoreconf env "$@" autoreconf -fi
}

# libtool's check of dependent libraries rejects static import archives such as
# libdxguid.a and then builds no DLL at all; pass_all lets them through.
cross_configure() {
  step configure ./configure --host=$host --prefix="$prefix" --disable-static --enable-shared \
    CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib -static-libgcc" \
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
ensure_deb_src
rm -rf "$prefix"
mkdir -p "$prefix"

log "libmikmod"
cd "$(fetch libmikmod)"
record_source libmikmod
regenerate
# SDL_mixer drives libmikmod's software mixer through its own driver, so no
# audio driver of libmikmod's is wanted.
cross_configure --disable-alldrv --disable-doc --disable-threads --disable-dl
build_install

log "SDL 1.2"
cd "$(fetch libsdl1.2)"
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
cd "$(fetch sdl-mixer1.2)"
record_source sdl-mixer1.2
# Its acinclude/ carries an old libtool.m4 that must lose to the system's.
regenerate AUTOMAKE="automake --foreign" LIBTOOLIZE="libtoolize -fi" \
  ACLOCAL="aclocal --force --install -I /usr/share/aclocal/ -I acinclude"
# Music is one XM module: libmikmod, linked in, and no other format.
cross_configure --with-sdl-prefix="$prefix" --disable-sdltest \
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
