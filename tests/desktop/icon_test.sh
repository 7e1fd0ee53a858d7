#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The .ico holds exactly nine images: 48, 32 and 16 px square, each at 4, 8
# and 32 bits per pixel; the hicolor PNGs have the sizes their folders name;
# so do the web page's 192 and 512 px ones; the scalable SVG, rendered at 256
# and 512 px, is the picture of the PNG of that size.
set -euo pipefail
ico=$TAVOLIN_BUILD_DIR/icons/tavolin2.ico
hicolor=$TAVOLIN_BUILD_DIR/icons/hicolor
listing=$(icotool -l "$ico")
echo "$listing"
found=$(sed -E 's/.*--width=([0-9]+) --height=([0-9]+) --bit-depth=([0-9]+).*/\1x\2@\3/' <<<"$listing" | sort)
wanted=$(printf '%s\n' {16,32,48}x{16,32,48}@{4,8,32} | awk -F'[x@]' '$1 == $2' | sort)
if [[ $found != "$wanted" ]]; then
    echo "FAIL: images are"; echo "$found"; echo "wanted"; echo "$wanted"
    exit 1
fi
grep -c -- '--icon' <<<"$listing" | grep -qx 9 || { echo "FAIL: not nine icon images"; exit 1; }
for size in 16 32 48 128 256; do
    png=$hicolor/${size}x${size}/apps/tavolin2.png
    got=$(identify -format '%wx%h' "$png")
    [[ $got == "${size}x${size}" ]] || { echo "FAIL: $png is $got"; exit 1; }
done
for size in 192 512; do
    png=$TAVOLIN_BUILD_DIR/icons/web/tavolin2-$size.png
    got=$(identify -format '%wx%h' "$png")
    [[ $got == "${size}x${size}" ]] || { echo "FAIL: $png is $got"; exit 1; }
done
echo "ok: nine icon images, five hicolor PNGs and the two web icons"

if ! command -v rsvg-convert >/dev/null; then
    echo "rsvg-convert is not installed (scripts/packages-test.txt): the SVG is not rendered"
    exit 0
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tavolin2-icon.XXXXXX")
trap 'rm -rf "$work"' EXIT
svg=$hicolor/scalable/apps/tavolin2.svg
# Both smooth the same edges their own way: a few pixels on the outlines may
# differ (in proportion to the outlines' length), the picture may not.
for png in "$hicolor/256x256/apps/tavolin2.png" "$TAVOLIN_BUILD_DIR/icons/web/tavolin2-512.png"; do
    size=$(identify -format '%w' "$png")
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$work/svg.png"
    differing=$(compare -metric AE -fuzz 10% "$work/svg.png" "$png" null: 2>&1 || true)
    echo "SVG at $size px: $differing of $((size * size)) pixels differ by more than 10 %"
    [[ $differing =~ ^[0-9]+$ ]] && ((differing < 200 * size / 256)) ||
        { echo "FAIL: the SVG does not draw the $size px icon's picture"; exit 1; }
done
echo "ok: the SVG draws the same picture"
