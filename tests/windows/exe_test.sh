#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the package's tavolin2.exe is, seen from outside: a Windows GUI program
# (no console), carrying one icon group of nine images, shipped with every
# DLL it loads that Windows does not have, all of it inside the zip too.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_package
exe=$pkg/tavolin2.exe
[[ -f $exe ]] || { echo "FAIL: no $exe (windows_build failed?)"; exit 1; }

# Subsystem 2 is IMAGE_SUBSYSTEM_WINDOWS_GUI; 3 would open a console.
subsystem=$($host-objdump -p "$exe" | awk '$1 == "Subsystem" { print $2 }')
if [[ $subsystem == 00000002 ]]; then pass "GUI subsystem"; else fail "subsystem '$subsystem', want 00000002"; fi

# Icon: resource type 14 is a group, type 3 its images.
groups=$(wrestool -l --type=14 "$exe" | wc -l)
[[ $groups -eq 1 ]] && pass "one icon group" || fail "$groups icon groups, want 1"
wrestool -x --type=14 -o "$work/group.ico" "$exe"
want=$(for size in 48 32 16; do for depth in 4 8 32; do echo "${size}x$size@$depth"; done; done | sort)
got=$(icotool -l "$work/group.ico" |
      sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\1x\2@\3/p' | sort)
if [[ $got == "$want" ]]; then
    pass "the group holds 48, 32 and 16 px at 4, 8 and 32 bpp"
else
    fail "group images: $(echo $got), want $(echo $want)"
fi
images=$(wrestool -l --type=3 "$exe" | wc -l)
[[ $images -eq 9 ]] && pass "nine icon images" || fail "$images icon images, want 9"

# The version resource (type 16), whose strings are UTF-16, and the readme
# both name the project's version.
version_strings=$(wrestool -x --raw --type=16 "$exe" | tr -d '\0')
for field in FileVersion ProductVersion; do
    [[ $version_strings == *"$field$TAVOLIN_VERSION"* ]] && pass "$field $TAVOLIN_VERSION" ||
        fail "the version resource has no $field $TAVOLIN_VERSION"
done
grep -q "^Version $TAVOLIN_VERSION," "$pkg/readme.txt" && pass "the readme names $TAVOLIN_VERSION" ||
    fail "readme.txt does not name version $TAVOLIN_VERSION"
# It says what the intro is in the line the software centre's summary is.
summary=$(sed -n 's/^en //p' "$TAVOLIN_SOURCE_DIR/packaging/description.txt")
tr -d '\r' <"$pkg/readme.txt" | grep -qxF "$summary." && pass "the readme has the summary" ||
    fail "readme.txt lacks the summary '$summary.'"

# Every DLL imported by the program or a shipped DLL is shipped, unless it is
# one of Windows' own.
system_dlls=" kernel32.dll msvcrt.dll user32.dll gdi32.dll advapi32.dll winmm.dll "
for file in "$pkg"/tavolin2.exe "$pkg"/*.dll; do
    while read -r dll; do
        lower=${dll,,}
        [[ $system_dlls == *" $lower "* ]] && continue
        [[ -f $pkg/$dll ]] || fail "$(basename "$file") imports $dll, which is not in the package"
    done < <($host-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
for dll in libSDL-1-2-0.dll libSDL_mixer-1-2-0.dll libmikmod-3.dll; do
    [[ -f $pkg/$dll ]] && pass "$dll shipped" || fail "$dll missing"
done
# Linked statically, so no mingw runtime DLL may be needed.
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    [[ ! -e $pkg/$dll ]] || fail "$dll in the package: the runtime was not linked in"
done

[[ -s $pkg/readme.txt ]] && pass "readme.txt" || fail "no readme.txt"
grep -q 'MIT License' "$pkg/LICENSE.txt" && pass "LICENSE.txt" || fail "no LICENSE.txt"

# Each DLL's licence, and the source package and version it was built from.
for entry in libSDL-1-2-0.dll:libsdl1.2 libSDL_mixer-1-2-0.dll:sdl-mixer1.2 \
             libmikmod-3.dll:libmikmod; do
    dll=${entry%%:*} source=${entry#*:}
    grep -q '^Copyright:' "$pkg/licences/$source.txt" 2>/dev/null && pass "licence of $source" ||
        fail "no licences/$source.txt with a Copyright: field"
    grep -Eq "^$dll +$source +[0-9][^ ]*"$'\r'"?$" "$pkg/licences/sources.txt" 2>/dev/null &&
        pass "sources.txt names $source for $dll" || fail "sources.txt does not name $source for $dll"
done
[[ -d $pkg/res ]] && pass "res/" || fail "no res/"

# The zip holds exactly the folder.
in_zip=$(cd "$TAVOLIN_WINDOWS_OUT" && unzip -Z1 tavolin2-windows.zip | sed 's|/$||' | sort)
in_dir=$(cd "$TAVOLIN_WINDOWS_OUT" && find tavolin2-windows | sort)
[[ $in_zip == "$in_dir" ]] && pass "zip matches the folder" ||
    fail "zip and folder differ: $(diff <(echo "$in_zip") <(echo "$in_dir") | tr '\n' ' ')"
finish
