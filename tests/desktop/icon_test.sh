#!/usr/bin/env bash
# The .ico holds exactly nine images: 48, 32 and 16 px square, each at 4, 8
# and 32 bits per pixel; the hicolor PNGs have the sizes their folders name.
set -euo pipefail
ico=$TAVOLIN_BUILD_DIR/icons/tavolin2.ico
listing=$(icotool -l "$ico")
echo "$listing"
found=$(sed -E 's/.*--width=([0-9]+) --height=([0-9]+) --bit-depth=([0-9]+).*/\1x\2@\3/' <<<"$listing" | sort)
wanted=$(printf '%s\n' {16,32,48}x{16,32,48}@{4,8,32} | awk -F'[x@]' '$1 == $2' | sort)
if [[ $found != "$wanted" ]]; then
    echo "FAIL: images are"; echo "$found"; echo "wanted"; echo "$wanted"
    exit 1
fi
grep -c -- '--icon' <<<"$listing" | grep -qx 9 || { echo "FAIL: not nine icon images"; exit 1; }
for size in 16 32 48; do
    png=$TAVOLIN_BUILD_DIR/icons/hicolor/${size}x${size}/apps/tavolin2.png
    got=$(identify -format '%wx%h' "$png")
    [[ $got == "${size}x${size}" ]] || { echo "FAIL: $png is $got"; exit 1; }
done
echo "ok: nine icon images and three hicolor PNGs"
