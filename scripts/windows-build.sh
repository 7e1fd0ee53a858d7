#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds the Windows programs and packs what a Windows user unpacks and
# runs:
#   OUT/tavolin2-windows/   tavolin2.exe and tavolin2-fullscreen.exe (the
#                           launchers), tavolin2-intro.exe (the intro), the
#                           DLLs they load, res/, readme.txt, LICENSE.txt and
#                           licences/ (the DLLs' licences)
#   OUT/tavolin2-windows.zip    the same bytes from every build of one commit
# Usage: scripts/windows-build.sh OUT ICON RES
#   OUT   folder for the cross build tree and the package
#   ICON  the .ico that becomes the program's icon resource
#   RES   the host build's res/ folder, copied as it is
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ $# -eq 3 ]] || { echo "usage: $0 OUT ICON RES" >&2; exit 2; }
out=$(mkdir -p "$1" && cd "$1" && pwd)
icon=$(realpath "$2")
res=$3
host=x86_64-w64-mingw32
jobs=${JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}

[[ -f $icon ]] || { echo "windows-build: no icon at $icon" >&2; exit 1; }
# TAVOLIN_WINDOWS_CACHED=1 (the tests) uses the libraries only if already built.
prefix=$("$root/scripts/windows-deps.sh" ${TAVOLIN_WINDOWS_CACHED:+--cached})

cmake -S "$root" -B "$out/cross" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DTAVOLIN_MINGW_PREFIX="$prefix" -DTAVOLIN_WINDOWS_ICON="$icon" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out/cross" -j "$jobs"

pkg=$out/tavolin2-windows
rm -rf "$pkg" "$pkg.zip"
mkdir -p "$pkg/res"
cached() { sed -n "s/^$1:[A-Z]*=//p" "$out/cross/CMakeCache.txt"; }
intro=$(cached TAVOLIN_WINDOWS_INTRO)
sdl_base=$(cached TAVOLIN_SDL_BASE_DLL)
[[ -n $intro && -n $sdl_base ]] || { echo "windows-build: no program names in $out/cross" >&2; exit 1; }
$host-strip -o "$pkg/$intro" "$out/cross/tavolin2.exe"
$host-strip -o "$pkg/tavolin2.exe" "$out/cross/tavolin2-launcher.exe"
$host-strip -o "$pkg/tavolin2-fullscreen.exe" "$out/cross/tavolin2-fullscreen-launcher.exe"
# The SDL DLL the intro imports is the screen shim of the cross build; the real
# one goes beside it under the name the shim forwards to.
$host-strip --strip-unneeded -o "$pkg/$sdl_base" "$prefix/bin/libSDL-1-2-0.dll"

# The DLLs are found by following imports from the programs: whatever they or
# a DLL already copied import, and the cross build, the mingw prefix or the
# toolchain holds, goes in. Windows' own DLLs are found in none and stay out.
dll_dirs=("$out/cross" "$prefix/bin" /usr/lib/gcc/$host/*-win32 /usr/$host/lib)
pending=("$pkg/$intro" "$pkg/tavolin2.exe" "$pkg/tavolin2-fullscreen.exe" "$pkg/$sdl_base")
while [[ ${#pending[@]} -gt 0 ]]; do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  while read -r dll; do
    [[ -e $pkg/$dll ]] && continue
    for dir in "${dll_dirs[@]}"; do
      if [[ -f $dir/$dll ]]; then
        $host-strip --strip-unneeded -o "$pkg/$dll" "$dir/$dll"
        pending+=("$pkg/$dll")
        break
      fi
    done
  done < <($host-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
done

if [[ -d $res ]]; then
  cp -r "$res/." "$pkg/res/"
fi
missing=()
for name in back.dat sl{0..15}.dat zozom.xm; do
  [[ -s $pkg/res/$name ]] || missing+=("$name")
done
[[ ${#missing[@]} -eq 0 ]] || echo "windows-build: warning: res/ lacks ${missing[*]}" >&2

# Windows users open these in Notepad: CRLF line ends. The readme names the
# version the cross build was configured with, the CMake project's, and says
# what the intro is in the one line of packaging/description.txt.
crlf() { sed 's/$/\r/' "$1" >"$2"; }
version=$(cached CMAKE_PROJECT_VERSION)
[[ -n $version ]] || { echo "windows-build: no project version in $out/cross" >&2; exit 1; }
summary=$(sed -n 's/^en //p' "$root/packaging/description.txt")
[[ -n $summary ]] || { echo "windows-build: no 'en' line in packaging/description.txt" >&2; exit 1; }
readme=$(<"$root/packaging/windows/readme.txt")
readme=${readme//@VERSION@/"$version"}
printf '%s\n' "${readme//@SUMMARY@/"$summary"}" >"$out/readme.txt"
crlf "$out/readme.txt" "$pkg/readme.txt"
crlf "$root/LICENSE" "$pkg/LICENSE.txt"

# Each DLL's licence as its Debian source package states it, and which source
# package and version it was built from (windows-deps.sh keeps both).
mkdir -p "$pkg/licences"
sources=$pkg/licences/sources.txt
{
  echo "The DLLs beside tavolin2.exe were cross-built with mingw-w64 from Debian's"
  echo "source packages, Debian's patches applied. Each package's copyright file,"
  echo "with the licence texts, is in this folder under the package's name."
  echo "libSDL-1-2-0.dll is Tavolin 2's own screen shim (MIT, LICENSE.txt): it"
  echo "shows the intro larger and hands every other call to $sdl_base."
  echo
  printf '%-24s %-14s %s\n' DLL "source package" version
} >"$sources.lf"
for entry in "$sdl_base:libsdl1.2" libSDL_mixer-1-2-0.dll:sdl-mixer1.2 \
             libmikmod-3.dll:libmikmod; do
  dll=${entry%%:*} source=${entry#*:}
  doc=$prefix/share/doc/$source
  [[ -s $doc/copyright && -s $doc/version ]] ||
    { echo "windows-build: no copyright of $source in $prefix" >&2; exit 1; }
  crlf "$doc/copyright" "$pkg/licences/$source.txt"
  printf '%-24s %-14s %s\n' "$dll" "$source" "$(cat "$doc/version")" >>"$sources.lf"
done
crlf "$sources.lf" "$sources"
rm "$sources.lf"
"$root/scripts/zip-tree.sh" "$pkg.zip" "$pkg"
echo "windows-build: $pkg.zip"
