#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the package's programs are, seen from outside: the launchers
# tavolin2.exe and tavolin2-fullscreen.exe and the intro they start,
# tavolin2-intro.exe, each a Windows GUI program (no console) carrying one
# icon group of nine images and the project's version; shipped with every DLL
# they load that Windows does not have, the SDL DLL the intro imports being
# the screen shim, which forwards the rest to the real one; all of it inside
# the zip too.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_package
programs=(tavolin2.exe tavolin2-fullscreen.exe tavolin2-intro.exe)
for name in "${programs[@]}"; do
    [[ -f $pkg/$name ]] || { echo "FAIL: no $pkg/$name (windows_build failed?)"; exit 1; }
done

want_images=$(for size in 48 32 16; do for depth in 4 8 32; do echo "${size}x$size@$depth"; done; done | sort)
for name in "${programs[@]}"; do
    exe=$pkg/$name
    # Subsystem 2 is IMAGE_SUBSYSTEM_WINDOWS_GUI; 3 would open a console.
    subsystem=$($host-objdump -p "$exe" | awk '$1 == "Subsystem" { print $2 }')
    [[ $subsystem == 00000002 ]] && pass "$name: GUI subsystem" ||
        fail "$name: subsystem '$subsystem', want 00000002"

    # Icon: resource type 14 is a group, type 3 its images.
    groups=$(wrestool -l --type=14 "$exe" | wc -l)
    [[ $groups -eq 1 ]] && pass "$name: one icon group" || fail "$name: $groups icon groups, want 1"
    wrestool -x --type=14 -o "$work/group.ico" "$exe"
    got=$(icotool -l "$work/group.ico" |
          sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\1x\2@\3/p' | sort)
    [[ $got == "$want_images" ]] && pass "$name: the group holds 48, 32 and 16 px at 4, 8 and 32 bpp" ||
        fail "$name: group images: $(echo $got), want $(echo $want_images)"
    images=$(wrestool -l --type=3 "$exe" | wc -l)
    [[ $images -eq 9 ]] && pass "$name: nine icon images" || fail "$name: $images icon images, want 9"

    # The version resource (type 16), whose strings are UTF-16, names the
    # project's version and the file's own name.
    version_strings=$(wrestool -x --raw --type=16 "$exe" | tr -d '\0')
    for field in FileVersion$TAVOLIN_VERSION ProductVersion$TAVOLIN_VERSION OriginalFilename$name; do
        [[ $version_strings == *"$field"* ]] && pass "$name: $field" ||
            fail "$name: the version resource has no $field"
    done
done
grep -q "^Version $TAVOLIN_VERSION," "$pkg/readme.txt" && pass "the readme names $TAVOLIN_VERSION" ||
    fail "readme.txt does not name version $TAVOLIN_VERSION"
# It says what the intro is in the line the software centre's summary is.
summary=$(sed -n 's/^en //p' "$TAVOLIN_SOURCE_DIR/packaging/description.txt")
tr -d '\r' <"$pkg/readme.txt" | grep -qxF "$summary." && pass "the readme has the summary" ||
    fail "readme.txt lacks the summary '$summary.'"

# The screen shim wraps what shows the picture and forwards every other export
# of the real DLL to it, so the intro and SDL_mixer find all they import.
real_exports=$($host-objdump -p "$pkg/libSDL-1-2-0-base.dll" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' | sort)
shim=$($host-objdump -p "$pkg/libSDL-1-2-0.dll")
shim_exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' <<<"$shim" | sort)
[[ -n $real_exports && $shim_exports == "$real_exports" ]] &&
    pass "the shim exports all $(wc -l <<<"$real_exports") names of the real SDL DLL" ||
    fail "the shim's exports differ from the real DLL's: $(comm -3 <(echo "$real_exports") <(echo "$shim_exports") | tr -s '\n\t' '  ')"
forwarded=$(grep -c 'Forwarder RVA -- libSDL-1-2-0-base\.' <<<"$shim" || true)
wrapped=$(($(wc -l <<<"$real_exports") - forwarded))
# As many as the build's list names (cmake/windows-exe.cmake).
listed=$(sed -n '/^set(wrapped/,/)/p' "$TAVOLIN_SOURCE_DIR/cmake/windows-exe.cmake" |
    tr -d '()' | tr -s ' \n' '\n' | grep -c '^SDL_')
[[ $wrapped -eq $listed ]] && pass "the shim wraps $listed calls and forwards $forwarded" ||
    fail "the shim wraps $wrapped calls, want $listed ($forwarded forwarded)"

# Every DLL imported by the program or a shipped DLL is shipped, unless it is
# one of Windows' own.
system_dlls=" kernel32.dll msvcrt.dll user32.dll gdi32.dll advapi32.dll winmm.dll shell32.dll "
for file in "$pkg"/*.exe "$pkg"/*.dll; do
    while read -r dll; do
        lower=${dll,,}
        [[ $system_dlls == *" $lower "* ]] && continue
        [[ -f $pkg/$dll ]] || fail "$(basename "$file") imports $dll, which is not in the package"
    done < <($host-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
for dll in libSDL-1-2-0.dll libSDL-1-2-0-base.dll libSDL_mixer-1-2-0.dll libmikmod-3.dll; do
    [[ -f $pkg/$dll ]] && pass "$dll shipped" || fail "$dll missing"
done
# Linked statically, so no mingw runtime DLL may be needed.
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    [[ ! -e $pkg/$dll ]] || fail "$dll in the package: the runtime was not linked in"
done

[[ -s $pkg/readme.txt ]] && pass "readme.txt" || fail "no readme.txt"
grep -q 'MIT License' "$pkg/LICENSE.txt" && pass "LICENSE.txt" || fail "no LICENSE.txt"

# Each DLL's licence, and the source package and version it was built from.
for entry in libSDL-1-2-0-base.dll:libsdl1.2 libSDL_mixer-1-2-0.dll:sdl-mixer1.2 \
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
