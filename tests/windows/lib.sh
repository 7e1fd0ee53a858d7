# SPDX-License-Identifier: MIT
# Shared pieces of the Windows tests, sourced by the *_test.sh scripts: the
# package's place, pass/fail bookkeeping, and stand-in pictures and icon for a
# build tree that has made none.
host=x86_64-w64-mingw32
pkg=$TAVOLIN_WINDOWS_OUT/tavolin2-windows
# Where windows_build, skipping, leaves its reason.
skipped=$TAVOLIN_WINDOWS_OUT/build-skipped
work=$(mktemp -d "${TMPDIR:-/tmp}/tavolin2-wintest.XXXXXX")
failures=0
cleanups=()

cleanup()
{
    local step
    for step in "${cleanups[@]}"; do eval "$step" || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
skip() { echo "SKIPPED: $*"; exit 77; }
# The package's tests skip, for the same reason, when windows_build did.
need_package() { [[ ! -f $skipped ]] || skip "no package: $(cat "$skipped")"; }

finish()
{
    if ((failures > 0)); then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
}

need_stand_in_tool()
{
    command -v convert >/dev/null && command -v icotool >/dev/null ||
        { echo "stand-ins need ImageMagick's convert and icotool"; exit 1; }
}

# Nine plain images, 48, 32 and 16 px at 4, 8 and 32 bpp: the layout of the
# real icon, so the resource checks see the same shape.
stand_in_icon()
{
    local ico=$1 size args=()
    need_stand_in_tool
    for size in 48 32 16; do
        convert -size "${size}x$size" xc:'#204080' -fill '#e0c020' \
            -draw "rectangle 2,2 $((size / 2)),$((size / 2))" "PNG32:$work/icon$size.png"
        args+=(-b 4 "$work/icon$size.png" -b 8 "$work/icon$size.png" -b 32 "$work/icon$size.png")
    done
    icotool -c -o "$ico" "${args[@]}"
}

# The tests' stand-in pictures and module, written by the native standin_res.
stand_in_pictures()
{
    "$TAVOLIN_STANDIN_RES" "$1"
}

pictures_complete()
{
    local name
    for name in back.dat sl{0..15}.dat; do
        [[ -s $1/$name ]] || return 1
    done
}

# Wine, with its prefix and its temporary folders, for a test that runs the
# package's programs; the clean-up ends the wine server.
use_wine()
{
    # Wine builds its prefix on the first start, which is slow; it is kept beside
    # the cached libraries and made once.
    export WINEPREFIX=${TAVOLIN_CACHE:-$HOME/.cache/tavolin2}/wine
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # Paths, arguments and what the programs print are UTF-8.
    export LC_ALL=C.UTF-8
    # The wine server's folder (under TMPDIR) and the sound's PulseAudio client
    # (without a runtime folder) would each leave a folder in the system's
    # temporary folder: both go in this test's own, which the clean-up removes
    # once the server has gone.
    export TMPDIR=$work XDG_RUNTIME_DIR=$work/run
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
        mkdir -p "$WINEPREFIX"
        echo "creating the wine prefix $WINEPREFIX"
        wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; exit 1; }
        wineserver -w
    fi
    cleanups+=("wineserver -k 2>/dev/null; wineserver -w 2>/dev/null")
}
