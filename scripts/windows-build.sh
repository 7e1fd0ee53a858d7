#!/usr/bin/env bash
# Cross-builds tavolin2.exe and packs what a Windows user unpacks and runs:
#   OUT/tavolin2-windows/   tavolin2.exe, the DLLs it loads, res/, readme.txt
#   OUT/tavolin2-windows.zip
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
prefix=$("$root/scripts/windows-deps.sh")

cmake -S "$root" -B "$out/cross" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DTAVOLIN_MINGW_PREFIX="$prefix" -DTAVOLIN_WINDOWS_ICON="$icon" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out/cross" -j "$jobs"

pkg=$out/tavolin2-windows
rm -rf "$pkg" "$pkg.zip"
mkdir -p "$pkg/res"
$host-strip -o "$pkg/tavolin2.exe" "$out/cross/tavolin2.exe"

# The DLLs are found by following imports from the program: whatever it or a
# DLL already copied imports, and the mingw prefix or the toolchain holds, goes
# in. Windows' own DLLs are found in neither and stay out.
dll_dirs=("$prefix/bin" /usr/lib/gcc/$host/*-win32 /usr/$host/lib)
pending=("$pkg/tavolin2.exe")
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

# Windows users open it in Notepad: CRLF line ends.
sed 's/$/\r/' "$root/packaging/windows/readme.txt" >"$pkg/readme.txt"
(cd "$out" && zip -qrX tavolin2-windows.zip tavolin2-windows)
echo "windows-build: $pkg.zip"
